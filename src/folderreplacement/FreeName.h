#pragma once
// A free name beside a name: "name(2).ext", "name(3).ext", ..., the name before the extension shortened
// where one is refused as too long (in bytes, or, on exFAT, in UTF-16 units), at a UTF-8 character
// where the name is UTF-8, else at any byte.
#include <QByteArray>

#include <functional>

namespace core {

// `look` tells of a name: 0 when something has it, ENOENT when it is free, ENAMETOOLONG when it is too
// long; any other answer ends the search. A bounded number of names is tried: "" when none was found.
QByteArray freeName(const QByteArray& name, const std::function<int(const QByteArray&)>& look);

}  // namespace core
