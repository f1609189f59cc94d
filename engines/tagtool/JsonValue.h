#pragma once

#include <QString>

#include <utility>
#include <vector>

// One value of a JSON document as Json5ParserHandler builds it. Unlike a plain dictionary, an
// object keeps its members in the order they were printed; setting a key that is already there
// replaces that member's value in place.
//
// A number keeps the text it was printed with (integers exactly, however large), so that values
// read back as ExifTool wrote them. Plain value type: copyable, no library types, no sharing.
class JsonValue {
public:
    enum class Type { Null, Boolean, Number, String, Array, Object };
    using Array = std::vector<JsonValue>;
    using Member = std::pair<QString, JsonValue>;
    using Object = std::vector<Member>;

    JsonValue() = default; // the null marker
    static JsonValue boolean(bool value);
    static JsonValue number(double value, QString text);
    static JsonValue string(QString text);
    static JsonValue array(Array items = {});
    static JsonValue object(Object members = {});

    Type type() const { return _type; }
    bool isNull() const { return _type == Type::Null; }
    bool isNumber() const { return _type == Type::Number; }
    bool isString() const { return _type == Type::String; }
    bool isArray() const { return _type == Type::Array; }
    bool isObject() const { return _type == Type::Object; }
    bool isBoolean() const { return _type == Type::Boolean; }

    // Numbers as they are, booleans as 1 and 0, anything else 0.
    double toDouble() const;
    // The string of a string value, the printed text of a number; empty otherwise.
    const QString& scalarText() const { return _text; }

    // Empty for anything that is not an array or an object.
    const Array& items() const { return _array; }
    const Object& members() const { return _object; }

    // Null when this is not an object or has no such member.
    const JsonValue* find(const QString& key) const;

    // Only on an array / an object; the answer is the stored value, valid until the container
    // is changed again.
    JsonValue& append(JsonValue value);
    JsonValue& set(const QString& key, JsonValue value);
    // `set` for a caller that already knows where the key is: `index` is its member's place, or
    // -1 when the object does not hold it yet.
    JsonValue& setAt(qsizetype index, const QString& key, JsonValue value);

    // The elements / the members, left empty here; for a reader done with the tree.
    Array takeItems() { return std::exchange(_array, {}); }
    Object takeMembers() { return std::exchange(_object, {}); }

    // The text shown for a value: a string as it is, a number as printed, a boolean as 1 or 0
    // (it counts as a number), null as "", an array as its elements' texts joined by ", ", an
    // object as "{name=text,name=text}" the way ExifTool prints structures.
    QString text() const;

    bool operator==(const JsonValue& other) const;

private:
    Type _type = Type::Null;
    bool _boolean = false;
    double _number = 0;
    QString _text;
    Array _array;
    Object _object;
};
