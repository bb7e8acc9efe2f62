#pragma once

#include <QList>
#include <QString>

namespace zv::report {

// An attribute as written in a layout, value unescaped.
struct XmlAttribute {
    QString name;
    QString value;
    friend bool operator==(const XmlAttribute &, const XmlAttribute &) = default;
};
using XmlAttributes = QList<XmlAttribute>;

// An element the model does not understand, kept whole so that saving writes it back.
struct XmlNode {
    QString name;
    XmlAttributes attributes;
    QList<XmlNode> children;
    friend bool operator==(const XmlNode &, const XmlNode &) = default;
};

// What a model item keeps of its element beyond the fields it knows.
struct Preserved {
    XmlAttributes attributes;
    QList<XmlNode> children;
    friend bool operator==(const Preserved &, const Preserved &) = default;
};

} // namespace zv::report
