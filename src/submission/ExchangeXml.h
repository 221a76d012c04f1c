#pragma once
// The exchange XML document: element access by name, safe loading (declared encoding honoured,
// no external entities or DTDs), and saving in the encoding that the document declares.
#include <QByteArray>
#include <QDomDocument>
#include <QString>

struct AppState;

// Every element of the document in document order.
QList<QDomElement> XmlElements(const QDomDocument& doc);

// Every element named `name` gets `text` as its whole content.
void SetXmlElementText(QDomDocument& doc, const QString& name, const QString& text);
// The text of the last element named `name` in document order; "" when there is none.
QString GetXmlElementText(const QDomDocument& doc, const QString& name);

enum class XmlLoadResult {
    Ok,
    Unreadable,  // the file cannot be opened or read
    Encoding,    // the bytes do not decode in the declared encoding, or the encoding is unknown
    Entities,    // a document type declaration with entities or an external subset
    Malformed,   // not well-formed XML
};

// Parses the bytes into `doc`. On failure `doc` is left empty and `detail` (when given) says why.
XmlLoadResult LoadXmlDocument(const QByteArray& bytes, QDomDocument& doc, QString* detail = nullptr);
XmlLoadResult LoadXmlFile(const QString& path, QDomDocument& doc, QString* detail = nullptr);

// The encoding named by the document's XML declaration; "UTF-8" when it names none.
QString DeclaredEncoding(const QDomDocument& doc);
// The document as bytes in its declared encoding. Characters the encoding cannot hold are written
// as character references. `ok` is false when the declared encoding is unknown.
QByteArray SerializeXmlDocument(const QDomDocument& doc, bool* ok = nullptr);

// The exchange template of a kind: program folder/xmlmb/TK??MB.xml; "" for a kind outside 1..7.
QString ExchangeTemplatePath(const AppState& state, int kind);
