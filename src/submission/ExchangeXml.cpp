/*
 * Loads exchange XML from bytes or from a file and turns it into a QDomDocument. The text is
 * decoded by its byte-order mark, then by its declared encoding, and as UTF-8 when neither is
 * there. Documents that declare entities or an external subset are refused. Element text is read
 * and set by tag name over a walk of all elements. Saving writes its own declaration, encodes the
 * text in the declared encoding, and turns characters that encoding lacks into character
 * references. Each form kind maps to a template file under xmlmb in the program folder.
 */
#include "submission/ExchangeXml.h"

#include "core/Codec.h"
#include "shell/AppState.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>

namespace {

// Every element of the document, in document order.
QList<QDomElement> allElements(const QDomDocument& doc)
{
    // This is a pre-order walk without recursion. It goes down into an element's first child;
    // otherwise it climbs until a node has a next sibling.
    QList<QDomElement> out;
    QDomNode n = doc.documentElement();
    while (!n.isNull()) {
        if (n.isElement())
            out.append(n.toElement());
        if (n.isElement() && !n.firstChild().isNull()) {
            n = n.firstChild();
            continue;
        }
        while (!n.isNull() && n.nextSibling().isNull())
            n = n.parentNode() == doc ? QDomNode() : n.parentNode();
        if (!n.isNull())
            n = n.nextSibling();
    }
    return out;
}

// Lower-case encoding names that are all decoded and encoded as GBK.
bool isGbkName(const QString& lowerName)
{
    static const QStringList names = {QStringLiteral("gbk"),     QStringLiteral("gb2312"),
                                      QStringLiteral("cp936"),   QStringLiteral("x-gbk"),
                                      QStringLiteral("windows-936"), QStringLiteral("ms936"),
                                      QStringLiteral("gb_2312-80"), QStringLiteral("euc-cn")};
    return names.contains(lowerName);
}

// The encoding named in the XML declaration at the start of the bytes ("" when none).
QString sniffEncoding(const QByteArray& bytes)
{
    // Only the first 200 bytes, read as Latin-1, are searched. The declaration must open the text,
    // with only whitespace before it.
    static const QRegularExpression decl(
        QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const QString head = QString::fromLatin1(bytes.left(200));
    const auto m = decl.match(head);
    return m.hasMatch() ? m.captured(1) : QString();
}

bool decodeBytes(const QByteArray& bytes, QString& text, QString* detail)
{
    // A byte-order mark outranks any declared encoding, and it is stripped before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder d(QStringConverter::Utf8);
        text = d.decode(bytes.mid(3));
        return !d.hasError();
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        text = d.decode(bytes.mid(2));
        return !d.hasError();
    }
    const QString name = sniffEncoding(bytes);
    const QString lower = name.toLower();
    if (name.isEmpty() || lower == QLatin1String("utf-8") || lower == QLatin1String("utf8")) {
        QStringDecoder d(QStringConverter::Utf8);
        text = d.decode(bytes);
        return !d.hasError();
    }
    if (isGbkName(lower)) {
        bool ok = false;
        text = core::fromGbk(bytes, &ok);
        return ok;
    }
    // Any other name goes to QStringDecoder. A name it does not know fails with "unknown
    // encoding"; a decoding error fails without a detail.
    QStringDecoder d(name.toLatin1().constData());
    if (!d.isValid()) {
        if (detail)
            *detail = QStringLiteral("unknown encoding ") + name;
        return false;
    }
    text = d.decode(bytes);
    return !d.hasError();
}

// True when the text declares a document type with entities or an external subset.
bool declaresEntities(const QString& text)
{
    // Only the prolog is read: the scan stops at the first start element.
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            // Any entity declaration, any system or public identifier, or the raw text "<!ENTITY"
            // refuses the document, even when the reader lists no declarations.
            if (!reader.entityDeclarations().isEmpty() || !reader.dtdSystemId().isEmpty()
                || !reader.dtdPublicId().isEmpty() || reader.text().contains(QLatin1String("<!ENTITY")))
                return true;
        }
        if (token == QXmlStreamReader::StartElement)
            break;  // no document type declaration after the root element starts
    }
    return false;
}

}  // namespace

QList<QDomElement> XmlElements(const QDomDocument& doc) { return allElements(doc); }

void SetXmlElementText(QDomDocument& doc, const QString& name, const QString& text)
{
    // Every element with an exact tag match gets the same text. Empty text leaves those elements
    // with no children at all.
    for (QDomElement& e : allElements(doc)) {
        if (e.tagName() != name)
            continue;
        while (!e.firstChild().isNull())
            e.removeChild(e.firstChild());
        if (!text.isEmpty())
            e.appendChild(doc.createTextNode(text));
    }
}

QString GetXmlElementText(const QDomDocument& doc, const QString& name)
{
    QString out;
    // With several matches the last one in document order wins; with no match the result is "".
    for (const QDomElement& e : allElements(doc))
        if (e.tagName() == name)
            out = e.text();
    return out;
}

XmlLoadResult LoadXmlDocument(const QByteArray& bytes, QDomDocument& doc, QString* detail)
{
    // doc is cleared first, so after any failure the caller holds an empty document.
    doc = QDomDocument();
    QString text;
    if (!decodeBytes(bytes, text, detail))
        return XmlLoadResult::Encoding;
    if (declaresEntities(text))
        return XmlLoadResult::Entities;
    QDomDocument parsed;
    QString message;
    int line = 0, column = 0;
    // Namespace processing is off, so tag names are matched as written, prefix included.
    if (!parsed.setContent(text, false, &message, &line, &column)) {
        if (detail)
            *detail = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
        return XmlLoadResult::Malformed;
    }
    doc = parsed;
    return XmlLoadResult::Ok;
}

XmlLoadResult LoadXmlFile(const QString& path, QDomDocument& doc, QString* detail)
{
    doc = QDomDocument();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (detail)
            *detail = file.errorString();
        return XmlLoadResult::Unreadable;
    }
    const QByteArray bytes = file.readAll();
    // A read error after a successful open also counts as Unreadable.
    if (file.error() != QFileDevice::NoError) {
        if (detail)
            *detail = file.errorString();
        return XmlLoadResult::Unreadable;
    }
    return LoadXmlDocument(bytes, doc, detail);
}

QString DeclaredEncoding(const QDomDocument& doc)
{
    static const QRegularExpression enc(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    // Only top-level processing instructions named xml are searched. With none, or none naming an
    // encoding, "UTF-8" is assumed.
    for (QDomNode n = doc.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isProcessingInstruction() || n.nodeName() != QLatin1String("xml"))
            continue;
        const auto m = enc.match(n.toProcessingInstruction().data());
        if (m.hasMatch())
            return m.captured(1);
    }
    return QStringLiteral("UTF-8");
}

QByteArray SerializeXmlDocument(const QDomDocument& doc, bool* ok)
{
    // The declaration is written here: the document's own writer would name the encoding but
    // produce UTF-8 text, and it warns about encodings it does not know.
    const QString name = DeclaredEncoding(doc);
    // The declaration is removed from a deep copy, so the caller's document keeps its own, and the
    // output holds only the declaration built below.
    QDomDocument copy = doc.cloneNode(true).toDocument();
    for (QDomNode n = copy.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isProcessingInstruction() && n.nodeName() == QLatin1String("xml")) {
            copy.removeChild(n);
            break;
        }
    }
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(name) + copy.toString(1);
    const QString lower = name.toLower();
    // Encoders are built in place: a moved encoder loses track of its error state.
    const QByteArray codec = isGbkName(lower) ? QByteArray("GBK") : name.toLatin1();
    // Every GBK alias encodes under the name "GBK"; any other name is used as given. A name the
    // encoder does not know gives ok = false and no bytes.
    QStringEncoder encoder(codec.constData());
    if (!encoder.isValid()) {
        if (ok)
            *ok = false;
        return QByteArray();
    }
    if (ok)
        *ok = true;
    {
        // When every character fits, the whole text is encoded in one pass.
        QByteArray whole = encoder.encode(text);
        if (!encoder.hasError())
            return whole;
    }
    // Characters the encoding cannot hold become character references, so nothing is lost.
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one piece, so a character outside the BMP is either encoded
        // or referenced whole.
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QStringView piece = QStringView(text).mid(i, len);
        // Each piece gets a new encoder, so one piece's failure cannot carry over into the next
        // piece.
        QStringEncoder probe(codec.constData());
        const QByteArray bytes = probe.encode(piece);
        if (probe.hasError())
            out += "&#x" + QByteArray::number(piece.toUcs4().value(0), 16).toUpper() + ';';
        else
            out += bytes;
        i += len;
    }
    return out;
}

QString ExchangeTemplatePath(const AppState& state, int kind)
{
    const char* name = nullptr;
    switch (kind) {
    // Change, extension and retention share one template, and an unknown kind gives "" instead of
    // a path.
    case KindNew: name = "xmlmb/TKXLMB.xml"; break;
    case KindChange:
    case KindExtension:
    case KindRetention: name = "xmlmb/TKBGMB.xml"; break;
    case KindGeoSurvey: name = "xmlmb/TKDDMB.xml"; break;
    case KindTransfer: name = "xmlmb/TKZRMB.xml"; break;
    case KindCancel: name = "xmlmb/TKZXMB.xml"; break;
    default: return QString();
    }
    return state.programPath(QString::fromLatin1(name));
}
