/*
 * Holds an XML document as a tree that keeps each node's raw source. parse splits the decoded text
 * into a prolog, a root element and an epilog, so an unedited tree writes back the exact input.
 * Edits clear or adjust only the raw text of what they touch, and writeSource rebuilds just those
 * parts. toBytes encodes again in the declared encoding, writing character references for
 * characters it cannot hold. save writes only bytes that parse again.
 */
#include "attachments/XmlTree.h"

#include "core/AtomicFile.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>

namespace attachments {

namespace {

// The byte order mark is set aside by parse and put back in front by toBytes.
const QByteArray utf8Bom("\xEF\xBB\xBF");

bool isBlankText(const XmlNode& node)
{
    // Raw source is tested, not decoded text, so a node written as "&#32;" is not blank.
    if (node.type() != XmlNode::Type::Text)
        return false;
    const QString s = node.source();
    for (const QChar c : s)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            return false;
    return true;
}

// The encoding named by the declaration at the start of the bytes; "" when none is named.
QString declaredEncoding(const QByteArray& bytes)
{
    // A declaration counts only at the very start of the bytes, after any byte order mark. For
    // example, <?xml version="1.0" encoding="GBK"?> gives "GBK".
    if (!bytes.startsWith("<?xml"))
        return QString();
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return QString();
    static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const auto m = re.match(QString::fromLatin1(bytes.left(end)));
    return m.hasMatch() ? m.captured(1) : QString();
}

// Where the source text of a token that begins at or after `from` ends. The reader tells the kind of
// token; the text is measured here, since the reader's own offset runs ahead of some tokens.
qsizetype tokenEnd(const QString& s, qsizetype from, QXmlStreamReader::TokenType token, bool cdata, bool emptyElement)
{
    // Gives the offset just past the first `what` at or after `at`, or the text's end when `at` is
    // negative or nothing is found.
    auto after = [&s](const QString& what, qsizetype at) {
        const qsizetype i = at < 0 ? -1 : s.indexOf(what, at);
        return i < 0 ? s.size() : i + what.size();
    };
    switch (token) {
    case QXmlStreamReader::StartDocument:
        // The start of the document has a span only when a declaration begins at the cursor;
        // otherwise its span is empty.
        return s.mid(from, 5) == QLatin1String("<?xml") ? after(QStringLiteral("?>"), from) : from;
    case QXmlStreamReader::Comment:
        return after(QStringLiteral("-->"), s.indexOf(QLatin1String("<!--"), from) + 4);
    case QXmlStreamReader::ProcessingInstruction:
        return after(QStringLiteral("?>"), s.indexOf(QLatin1String("<?"), from) + 2);
    // The tag ends at the first '>' outside quotes, since an attribute value may hold one. For <a
    // b="x>y">, the end is just past the last '>'.
    case QXmlStreamReader::StartElement: {
        QChar quote;
        for (qsizetype i = s.indexOf(QLatin1Char('<'), from); i >= 0 && i < s.size(); ++i) {
            const QChar c = s.at(i);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                return i + 1;
            }
        }
        return s.size();
    }
    case QXmlStreamReader::EndElement:
        // For <x/> the start tag's span already holds "/>", so the end token gets an empty span.
        return emptyElement ? from : after(QStringLiteral(">"), s.indexOf(QLatin1String("</"), from));
    case QXmlStreamReader::Characters:
        if (cdata)
            return after(QStringLiteral("]]>"), s.indexOf(QLatin1String("<![CDATA["), from));
        else {
            // Character data ends at the next '<'. References such as &amp; stay inside the raw
            // span.
            const qsizetype lt = s.indexOf(QLatin1Char('<'), from);
            return lt < 0 ? s.size() : lt;
        }
    default:
        return from;
    }
}

QByteArray converterName(const QString& encoding)
{
    // Without a declared encoding, UTF-8 is assumed, as XML does by default.
    return encoding.isEmpty() ? QByteArrayLiteral("UTF-8") : encoding.toLatin1();
}

// The text in the encoding, and whether it comes back unchanged from the bytes.
QByteArray encodeExactly(const QByteArray& encoding, QStringView text, bool* exact)
{
    QStringEncoder encoder(encoding.constData(), QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::Stateless);
    const QString back = decoder.decode(bytes);
    *exact = !encoder.hasError() && !decoder.hasError() && back == text;
    return bytes;
}

// The text in the encoding with every character the encoding cannot hold written as a character
// reference (an edited text or attribute value may hold any character of a file name).
QByteArray encodeWithReferences(const QByteArray& encoding, const QString& text)
{
    QByteArray out;
    QHash<char32_t, QByteArray> known;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character, so a code point outside the BMP is encoded
        // or referenced as a whole. A high surrogate at the very end is taken alone.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView character = QStringView(text).mid(i, length);
        const char32_t code = length == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        i += length;
        auto it = known.constFind(code);
        // Each distinct code point is converted once; later copies reuse the cached bytes.
        if (it == known.constEnd()) {
            bool exact = false;
            QByteArray bytes = encodeExactly(encoding, character, &exact);
            if (!exact)
                bytes = "&#x" + QByteArray::number(uint(code), 16).toUpper() + ';';
            it = known.insert(code, bytes);
        }
        out += *it;
    }
    return out;
}

}  // namespace

// In attribute values, quotes, newlines and tabs are written as references, because attribute
// value normalisation would turn raw newlines and tabs into spaces. '\r' is always referenced,
// because line-end normalisation would drop it.
QString escapeXmlText(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        case '"': out += attribute ? QStringLiteral("&quot;") : QStringLiteral("\""); break;
        case '\n': out += attribute ? QStringLiteral("&#10;") : QStringLiteral("\n"); break;
        case '\t': out += attribute ? QStringLiteral("&#9;") : QStringLiteral("\t"); break;
        default: out += c;
        }
    }
    return out;
}

// ---- nodes

QString XmlNode::attribute(const QString& name) const
{
    // The first attribute with that name wins. A missing attribute gives "", the same as an empty
    // value.
    for (const auto& a : m_attributes)
        if (a.first == name)
            return a.second;
    return QString();
}

void XmlNode::setAttribute(const QString& name, const QString& value)
{
    for (auto& a : m_attributes) {
        if (a.first == name) {
            // An unchanged value keeps the raw start tag, so the tag is written exactly as it was
            // read.
            if (a.second == value)
                return;
            a.second = value;
            m_raw.clear();
            return;
        }
    }
    // A new attribute goes last. Clearing the raw tag makes writeSource rebuild it from the
    // attribute list.
    m_attributes.append({name, value});
    m_raw.clear();
}

void XmlNode::removeAttribute(const QString& name)
{
    for (qsizetype i = 0; i < m_attributes.size(); ++i) {
        if (m_attributes[i].first != name)
            continue;
        m_attributes.removeAt(i);
        // When the removal brings the attributes and the empty-tag form back to what was read, the
        // original tag text is restored. For example, setting a new attribute and then removing it
        // gives back the bytes as read.
        const bool asRead = !m_startRead.isEmpty() && m_attributes == m_attributesRead
                            && m_startRead.endsWith(QLatin1String("/>")) == m_emptyTag;
        m_raw = asRead ? m_startRead : QString();
        return;
    }
}

void XmlNode::collectText(QString& out) const
{
    if (m_type == Type::Text) {
        out += m_value;
        return;
    }
    // Comments and processing instructions add nothing. Text nodes give their decoded value, so
    // "&amp;" counts as "&".
    for (const auto& child : m_children)
        if (child->m_type != Type::Other)
            child->collectText(out);
}

QString XmlNode::text() const
{
    QString out;
    collectText(out);
    return out;
}

void XmlNode::markStartChanged()
{
    // An element read as <x/> that gets content is written with a start and an end tag.
    if (m_emptyTag) {
        if (!m_raw.isEmpty()) {
            QString start = m_raw;
            // For example, <a x="1"/> becomes <a x="1">. Clearing the end tag then makes
            // writeSource write </a>.
            start.chop(2);  // "/>"
            m_raw = start + QLatin1Char('>');
        }
        m_emptyTag = false;
        m_endTag.clear();
    }
}

void XmlNode::setText(const QString& text)
{
    // Equal text leaves the tree alone, so its raw source survives. Otherwise every child,
    // including elements and comments, is replaced.
    if (m_type != Type::Element || this->text() == text)
        return;
    m_children.clear();
    // Empty text leaves no children, and an element read as <x/> keeps that form.
    if (text.isEmpty())
        return;
    auto node = std::make_unique<XmlNode>();
    node->m_type = Type::Text;
    node->m_value = text;
    node->m_raw = escapeXmlText(text);
    insertChild(0, std::move(node));
}

// Collects in document order, and searches inside a matching element too, so nested matches are
// included.
void XmlNode::collectDescendants(const QString& name, QVector<XmlNode*>& out) const
{
    for (const auto& child : m_children) {
        if (child->m_type != Type::Element)
            continue;
        if (child->m_name == name)
            out.append(child.get());
        child->collectDescendants(name, out);
    }
}

QVector<XmlNode*> XmlNode::descendants(const QString& name) const
{
    QVector<XmlNode*> out;
    collectDescendants(name, out);
    return out;
}

// Searches depth first, so the result is the first match in document order.
XmlNode* XmlNode::firstDescendant(const QString& name) const
{
    for (const auto& child : m_children) {
        if (child->m_type != Type::Element)
            continue;
        if (child->m_name == name)
            return child.get();
        if (XmlNode* found = child->firstDescendant(name))
            return found;
    }
    return nullptr;
}

XmlNode* XmlNode::insertChild(size_t at, std::unique_ptr<XmlNode> node)
{
    // The parent's start tag is adjusted first, so a parent read as <x/> gains an end tag around
    // its new child. The child stays owned by the tree; the returned pointer only refers to it.
    markStartChanged();
    node->m_parent = this;
    XmlNode* raw = node.get();
    m_children.insert(m_children.begin() + qsizetype(at), std::move(node));
    return raw;
}

XmlNode* XmlNode::appendElement(const QString& name)
{
    auto element = std::make_unique<XmlNode>();
    element->m_name = name;

    // After the last child element, preceded by the whitespace that precedes that element.
    qsizetype last = -1;
    for (qsizetype i = qsizetype(m_children.size()) - 1; i >= 0; --i) {
        if (m_children[size_t(i)]->isElement()) {
            last = i;
            break;
        }
    }
    if (last < 0)
        return insertChild(m_children.size(), std::move(element));
    size_t at = size_t(last) + 1;
    // The indentation of the last element is copied in front of the new one. For children "\n  ",
    // <a>, "\n", this gives "\n  ", <a>, "\n  ", <new>, "\n".
    if (last > 0 && isBlankText(*m_children[size_t(last - 1)])) {
        auto indent = std::make_unique<XmlNode>();
        indent->m_type = Type::Text;
        indent->m_raw = m_children[size_t(last - 1)]->m_raw;
        indent->m_value = m_children[size_t(last - 1)]->m_value;
        insertChild(at++, std::move(indent));
    }
    return insertChild(at, std::move(element));
}

void XmlNode::removeChild(XmlNode* child)
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() != child)
            continue;
        m_children.erase(m_children.begin() + qsizetype(i));
        // The blank text just before the removed child goes with it, so no empty indented line is
        // left behind.
        if (i > 0 && isBlankText(*m_children[i - 1]))
            m_children.erase(m_children.begin() + qsizetype(i - 1));
        return;
    }
}

void XmlNode::writeSource(QString& out) const
{
    if (m_type != Type::Element) {
        out += m_raw;
        return;
    }
    if (!m_raw.isEmpty()) {
        out += m_raw;
    } else {
        // A start tag with no raw text is rebuilt from the name and the attributes in their order,
        // with escaped values.
        out += QLatin1Char('<') + m_name;
        for (const auto& a : m_attributes)
            out += QLatin1Char(' ') + a.first + QStringLiteral("=\"") + escapeXmlText(a.second, true) + QLatin1Char('"');
        out += m_emptyTag ? QStringLiteral("/>") : QStringLiteral(">");
    }
    if (m_emptyTag)
        return;
    for (const auto& child : m_children)
        child->writeSource(out);
    // An end tag read from the input is written as it was read, for example "</a >"; otherwise it
    // is built from the name.
    out += m_endTag.isEmpty() ? QStringLiteral("</") + m_name + QLatin1Char('>') : m_endTag;
}

QString XmlNode::source() const
{
    QString out;
    writeSource(out);
    return out;
}

// ---- documents

bool XmlDocument::parse(const QByteArray& input, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // All state is reset first, so a failed parse leaves no root behind.
    m_root.reset();
    m_prolog.clear();
    m_epilog.clear();
    m_bom.clear();

    QByteArray bytes = input;
    if (bytes.startsWith(utf8Bom)) {
        m_bom = utf8Bom;
        bytes.remove(0, utf8Bom.size());
    }
    m_encoding = declaredEncoding(bytes);
    QStringDecoder decoder(converterName(m_encoding).constData(), QStringConverter::Flag::Stateless);
    // The decoder is invalid when the declared encoding name is unknown.
    if (!decoder.isValid())
        return fail(QStringLiteral("unknown encoding ") + m_encoding);
    const QString source = decoder.decode(bytes);
    if (decoder.hasError())
        return fail(QStringLiteral("the text does not decode as ") + converterName(m_encoding));

    QXmlStreamReader reader(source);
    reader.setNamespaceProcessing(false);
    qsizetype cursor = 0;
    XmlNode* current = nullptr;
    bool rootClosed = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (reader.hasError())
            break;
        // The spans of successive tokens follow one another from the cursor, so together they
        // cover the whole source. The current element's empty-tag form gives its end token a
        // zero-length span.
        const qsizetype end = tokenEnd(source, cursor, token, reader.isCDATA(), current && current->m_emptyTag);
        const QString span = source.mid(cursor, end - cursor);
        cursor = end;

        switch (token) {
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("a document type declaration is not accepted"));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("an entity reference is not accepted"));
        case QXmlStreamReader::StartElement: {
            auto node = std::make_unique<XmlNode>();
            node->m_name = reader.name().toString();
            for (const auto& a : reader.attributes())
                node->m_attributes.append({a.qualifiedName().toString(), a.value().toString()});
            QString tag = span;
            if (!current) {
                // Text in the root's span before its '<', which the reader reported as no token of
                // its own, goes to the prolog.
                const qsizetype lt = tag.indexOf(QLatin1Char('<'));
                m_prolog += tag.left(lt);
                tag = tag.mid(lt);
            }
            node->m_raw = tag;
            node->m_startRead = tag;
            node->m_attributesRead = node->m_attributes;
            node->m_emptyTag = tag.endsWith(QLatin1String("/>"));
            if (!current) {
                m_root = std::move(node);
                current = m_root.get();
            } else {
                node->m_parent = current;
                current->m_children.push_back(std::move(node));
                current = current->m_children.back().get();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // Keeping the end tag's span lets writeSource repeat it exactly.
            current->m_endTag = span;
            current = current->m_parent;
            if (!current)
                rootClosed = true;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            if (current) {
                auto node = std::make_unique<XmlNode>();
                // Comments and processing instructions keep only their raw text. Text nodes also
                // keep the decoded value that text() returns.
                node->m_type = token == QXmlStreamReader::Characters ? XmlNode::Type::Text : XmlNode::Type::Other;
                node->m_raw = span;
                if (token == QXmlStreamReader::Characters)
                    node->m_value = reader.text().toString();
                node->m_parent = current;
                current->m_children.push_back(std::move(node));
            } else if (rootClosed) {
                m_epilog += span;
            } else {
                m_prolog += span;
            }
            break;
        default:  // StartDocument, EndDocument
            (rootClosed ? m_epilog : m_prolog) += span;
            break;
        }
    }
    if (reader.hasError() || !m_root) {
        m_root.reset();
        return fail(reader.hasError() ? reader.errorString() : QStringLiteral("no root element"));
    }
    // Whatever follows the last token goes to the epilog.
    m_epilog += source.mid(cursor);
    // The pieces must put back the decoded text exactly. That is what lets an unedited document be
    // saved with its text unchanged.
    if (m_prolog + m_root->source() + m_epilog != source) {
        m_root.reset();
        return fail(QStringLiteral("the document could not be taken apart exactly"));
    }
    return true;
}

bool XmlDocument::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_root.reset();
        if (error)
            *error = file.errorString();
        return false;
    }
    // The whole file is read, with no size limit here.
    return parse(file.readAll(), error);
}

QByteArray XmlDocument::toBytes() const
{
    QString text = m_prolog;
    if (m_root)
        text += m_root->source();
    text += m_epilog;
    const QByteArray encoding = converterName(m_encoding);
    bool exact = false;
    const QByteArray bytes = encodeExactly(encoding, text, &exact);
    // When the whole text encodes exactly it is used as is; otherwise it is encoded character by
    // character with references.
    return m_bom + (exact ? bytes : encodeWithReferences(encoding, text));
}

bool XmlDocument::save(const QString& path, QString* error) const
{
    // A text holding a character XML cannot carry (a control character of a file name) would leave a
    // file that no longer loads: such a document is not written.
    const QByteArray bytes = toBytes();
    // The bytes must parse again before anything is written. The write is then done atomically, so
    // a failure leaves the earlier file in place.
    XmlDocument check;
    if (!check.parse(bytes)) {
        if (error)
            *error = QStringLiteral("含有XML文件不能保存的字符");
        return false;
    }
    return core::writeFileAtomically(path, bytes, error);
}

}  // namespace attachments
