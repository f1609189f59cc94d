/*
 * Builds, searches, edits, prints and compares trees of JSON values. A static maker sets the type
 * tag and the fields that go with it, and the other fields keep their defaults, so code that reads
 * a field without checking the tag finds an empty or zero value. Objects are plain vectors of
 * pairs, so a lookup by key walks them from the front. Printing and comparing recurse through the
 * children.
 */
#include "engines/tagtool/JsonValue.h"

#include <QStringList>

JsonValue JsonValue::boolean(bool value)
{
    JsonValue v;
    v._type = Type::Boolean;
    v._boolean = value;
    return v;
}

JsonValue JsonValue::number(double value, QString text)
{
    JsonValue v;
    v._type = Type::Number;
    v._number = value;
    v._text = std::move(text);
    return v;
}

JsonValue JsonValue::string(QString text)
{
    JsonValue v;
    v._type = Type::String;
    v._text = std::move(text);
    return v;
}

JsonValue JsonValue::array(Array items)
{
    JsonValue v;
    v._type = Type::Array;
    v._array = std::move(items);
    return v;
}

JsonValue JsonValue::object(Object members)
{
    JsonValue v;
    v._type = Type::Object;
    v._object = std::move(members);
    return v;
}

// The printed text plays no part: a string holding "12" gives 0.
double JsonValue::toDouble() const
{
    if (_type == Type::Number)
        return _number;
    if (_type == Type::Boolean)
        return _boolean ? 1 : 0;
    return 0;
}

// The first member with the key wins. The pointer goes into the vector, so adding a member may
// leave it dangling.
const JsonValue* JsonValue::find(const QString& key) const
{
    for (const Member& member : _object) {
        if (member.first == key)
            return &member.second;
    }
    return nullptr;
}

JsonValue& JsonValue::append(JsonValue value)
{
    return _array.emplace_back(std::move(value));
}

JsonValue& JsonValue::set(const QString& key, JsonValue value)
{
    for (Member& member : _object) {
        if (member.first == key) {
            member.second = std::move(value);
            return member.second;
        }
    }
    return _object.emplace_back(key, std::move(value)).second;
}

// With an index of 0 or more the key is not compared, so the caller must pass the place of an
// existing member. With a negative index nothing looks for a duplicate first.
JsonValue& JsonValue::setAt(qsizetype index, const QString& key, JsonValue value)
{
    if (index < 0)
        return _object.emplace_back(key, std::move(value)).second;
    Member& member = _object[static_cast<size_t>(index)];
    member.second = std::move(value);
    return member.second;
}

// Recursive: an object with a = 1 and b = [x, y] gives "{a=1,b=x, y}". Nothing is quoted or
// escaped, so the result cannot be parsed back.
QString JsonValue::text() const
{
    switch (_type) {
    case Type::Null:
        return QString();
    case Type::Boolean:
        return _boolean ? QStringLiteral("1") : QStringLiteral("0");
    case Type::Number:
    case Type::String:
        return _text;
    case Type::Array: {
        QStringList parts;
        for (const JsonValue& item : _array)
            parts.append(item.text());
        return parts.join(QStringLiteral(", "));
    }
    case Type::Object: {
        QStringList parts;
        for (const Member& member : _object)
            parts.append(member.first + QLatin1Char('=') + member.second.text());
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    }
    return QString();
}

bool JsonValue::operator==(const JsonValue& other) const
{
    if (_type != other._type)
        return false;
    switch (_type) {
    case Type::Null:
        return true;
    case Type::Boolean:
        return _boolean == other._boolean;
    case Type::Number:
        // The text counts too: 1 and 1.0 are equal as doubles but differ here.
        return _number == other._number && _text == other._text;
    case Type::String:
        return _text == other._text;
    case Type::Array:
        return _array == other._array;
    case Type::Object:
        // Compares pairs in order, so the same members in another order are unequal.
        return _object == other._object;
    }
    return false;
}
