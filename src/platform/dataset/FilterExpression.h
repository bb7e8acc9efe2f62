#pragma once

#include <QString>

#include <functional>

namespace zv::data {

class DataSet;
class RecordRef;

// Reads a client-side filter expression of the forms `UPPER(F) LIKE 'X%'`, `F LIKE 'x'`,
// `F = 'text'`, `F = 12` (also <>, <, <=, >, >=), joined by AND / OR, against the dataset's
// fields. '%' matches any run of characters and '_' one character. Throws zv::Error when the
// expression cannot be read or does not fit the field's type.
std::function<bool(const RecordRef &)> parseFilter(const QString &expression, const DataSet &ds);

// Matches text against a LIKE pattern.
bool likeMatch(const QString &text, const QString &pattern);

} // namespace zv::data
