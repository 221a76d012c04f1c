#pragma once
// A small XML tree that gives a file back byte for byte. Each node keeps the source text it was read
// from; only what is edited is written anew, so the declaration, the encoding, the order of
// attributes, comments and whitespace all survive a load and a save. Files are decoded by their
// declared encoding (GBK, UTF-8, ...) and encoded by it again; a character of an edited text that
// the encoding cannot hold is written as a character reference. A document type declaration is
// refused: nothing external is ever read.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

namespace attachments {

class XmlNode {
public:
    enum class Type { Element, Text, Other };

    Type type() const { return m_type; }
    bool isElement() const { return m_type == Type::Element; }
    const QString& name() const { return m_name; }
    XmlNode* parent() const { return m_parent; }
    const std::vector<std::unique_ptr<XmlNode>>& children() const { return m_children; }

    // Attributes in document order (name, value).
    const QVector<QPair<QString, QString>>& attributes() const { return m_attributes; }
    QString attribute(const QString& name) const;
    void setAttribute(const QString& name, const QString& value);
    // Removes an attribute; an element whose attributes are then those it was read with is written
    // with its start tag as read.
    void removeAttribute(const QString& name);

    // The whole text of the node: every text below it, joined in document order.
    QString text() const;
    // Replaces everything below the element by one text (nothing for ""). No change when equal.
    void setText(const QString& text);

    // Descendant elements of that name, in document order.
    QVector<XmlNode*> descendants(const QString& name) const;
    // The first descendant element of that name, or nullptr.
    XmlNode* firstDescendant(const QString& name) const;

    // A new element appended as the last child element, indented like its elder siblings.
    XmlNode* appendElement(const QString& name);
    // Removes a child element together with the indentation in front of it.
    void removeChild(XmlNode* child);

    // The node as XML source text.
    QString source() const;

private:
    friend class XmlDocument;
    XmlNode* insertChild(size_t at, std::unique_ptr<XmlNode> node);
    void collectText(QString& out) const;
    void collectDescendants(const QString& name, QVector<XmlNode*>& out) const;
    void writeSource(QString& out) const;
    void markStartChanged();

    Type m_type = Type::Element;
    QString m_name;
    QVector<QPair<QString, QString>> m_attributes;
    QString m_value;       // text node: the decoded text
    QString m_raw;         // text and other nodes: the source; element: the start tag ("" = write anew)
    QString m_endTag;      // element: the end tag as read ("" with an empty-element tag or a new element)
    QString m_startRead;   // element: the start tag as read ("" for a new element)
    QVector<QPair<QString, QString>> m_attributesRead;  // element: the attributes as read
    bool m_emptyTag = false;  // element read as <x/>
    XmlNode* m_parent = nullptr;
    std::vector<std::unique_ptr<XmlNode>> m_children;
};

class XmlDocument {
public:
    // Reads a document from bytes; false (with a reason) when it is not well formed, holds a document
    // type declaration, or its declared encoding is unknown or does not decode.
    bool parse(const QByteArray& bytes, QString* error = nullptr);
    bool load(const QString& path, QString* error = nullptr);
    // The document in its own encoding; unchanged parts exactly as read.
    QByteArray toBytes() const;
    // Writes the document atomically; false when the file could not be written, or when the document
    // would not read back (a text holding a character XML cannot carry), and then nothing is written.
    // `error` gets the reason, in the user's words.
    bool save(const QString& path, QString* error = nullptr) const;

    XmlNode* root() const { return m_root.get(); }
    const QString& encoding() const { return m_encoding; }

private:
    QByteArray m_bom;
    QString m_encoding;  // as declared ("" = UTF-8)
    QString m_prolog;
    QString m_epilog;
    std::unique_ptr<XmlNode> m_root;
};

// Escapes text for element content: & < > and CR (kept as a character reference so it survives
// a reader's line-end normalisation); for an attribute value also the double quote, LF and tab.
QString escapeXmlText(const QString& text, bool attribute = false);

}  // namespace attachments
