/*
 * Builds a JsonValue tree from nlohmann's SAX events, without going through that library's own
 * document type. parseData runs the reader, SaxForwarder converts each token, and the parserFound
 * methods either open or close a container or store a scalar in the innermost open one. _top,
 * _parent, _memberIndexes and _level change together on each open and close, and _key carries an
 * object key to the value that follows it. Use a new handler for each document, since nothing here
 * resets the recorded keys.
 */
#include "engines/tagtool/Json5ParserHandler.h"

#include "core/Log.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

// From this many members on, an object's keys are looked up through an index.
constexpr size_t kIndexedMembers = 16;
// Distinct short keys kept converted (a tag's "desc", "val", "num", "id").
constexpr size_t kRememberedKeys = 16;

// Forwards nlohmann's SAX events to the handler. Every event but an error lets the reader go on.
class SaxForwarder {
public:
    explicit SaxForwarder(Json5ParserHandler& handler) : _handler(handler) {}

    bool null()
    {
        _handler.parserFoundNull();
        return true;
    }
    bool boolean(bool value)
    {
        _handler.parserFoundBoolean(value);
        return true;
    }
    bool number_integer(nlohmann::json::number_integer_t value)
    {
        // The text keeps digits the double can't: 9007199254740993 becomes 9007199254740992 as a
        // double, but its text stays exact.
        _handler.parserFoundNumber(static_cast<double>(value), QString::number(value));
        return true;
    }
    bool number_unsigned(nlohmann::json::number_unsigned_t value)
    {
        _handler.parserFoundNumber(static_cast<double>(value), QString::number(value));
        return true;
    }
    bool number_float(nlohmann::json::number_float_t value, const std::string& printed)
    {
        _handler.parserFoundNumber(value, QString::fromStdString(printed));
        return true;
    }
    bool string(std::string& text)
    {
        _handler.parserFoundString(QString::fromStdString(text));
        return true;
    }
    bool binary(nlohmann::json::binary_t&) { return true; } // never reported for JSON text
    bool start_object(std::size_t)
    {
        _handler.parserFoundObjectStart();
        // Returning false ends sax_parse at once, and parseData then returns false too.
        return !_handler.isTooDeep();
    }
    bool key(std::string& key)
    {
        // Inside ExifTool's tag objects the same few keys recur for every tag: converted once.
        if (_handler.level() >= 2 && key.size() <= 8) {
            for (const auto& [bytes, text] : _keys) {
                if (bytes == key) {
                    _handler.parserFoundObjectKey(text);
                    return true;
                }
            }
            // Once the slots are full, further short keys are simply converted each time, which
            // bounds the search above to 16 comparisons.
            if (_keys.size() < kRememberedKeys) {
                _keys.emplace_back(key, QString::fromStdString(key));
                _handler.parserFoundObjectKey(_keys.back().second);
                return true;
            }
        }
        _handler.parserFoundObjectKey(QString::fromStdString(key));
        return true;
    }
    bool end_object()
    {
        _handler.parserFoundObjectEnd();
        return true;
    }
    bool start_array(std::size_t)
    {
        _handler.parserFoundArrayStart();
        return !_handler.isTooDeep();
    }
    bool end_array()
    {
        _handler.parserFoundArrayEnd();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error)
    {
        _handler.parserFoundError(QString::fromUtf8(error.what()));
        _handler.stopOnError();
        return false;
    }

private:
    Json5ParserHandler& _handler;
    std::vector<std::pair<std::string, QString>> _keys;
};

} // namespace

bool Json5ParserHandler::parseData(const QByteArray& json)
{
    SaxForwarder forwarder(*this);
    // Not strict: the reader ends with the first document rather than requiring the text to end there.
    const bool strict = false;
    // Syntax errors arrive through parse_error; this turns other exceptions into a logged failure.
    try {
        return nlohmann::json::sax_parse(json.constData(), json.constData() + json.size(), &forwarder,
                                         nlohmann::json::input_format_t::json, strict);
    } catch (const std::exception& error) {
        parserFoundError(QString::fromUtf8(error.what()));
        return false;
    }
}

void Json5ParserHandler::parserFoundObjectStart()
{
    _openContainer(JsonValue::object());
}

void Json5ParserHandler::parserFoundObjectKey(const QString& key)
{
    // One slot is enough for nested objects, because the value or container after a key uses it
    // before any inner key can overwrite it.
    _key = key;
    if (_level == 1)
        _keysOrder.append(key);
}

void Json5ParserHandler::parserFoundObjectEnd()
{
    _closeContainer();
}

void Json5ParserHandler::parserFoundArrayStart()
{
    _openContainer(JsonValue::array());
}

void Json5ParserHandler::parserFoundArrayEnd()
{
    _closeContainer();
}

void Json5ParserHandler::parserFoundString(const QString& text)
{
    _store(JsonValue::string(text));
}

void Json5ParserHandler::parserFoundNumber(double value, const QString& text)
{
    _store(JsonValue::number(value, text));
}

void Json5ParserHandler::parserFoundBoolean(bool value)
{
    _store(JsonValue::boolean(value));
}

void Json5ParserHandler::parserFoundNull()
{
    _store(JsonValue());
}

void Json5ParserHandler::parserFoundError(const QString& description)
{
    VLOG("json parser found error: %s", qUtf8Printable(description));
}

QStringList Json5ParserHandler::firstContainerKeysOrder() const
{
    // Until a container at depth 1 has closed the count is -1, and all keys recorded so far are
    // returned.
    return _firstContainerKeyCount < 0 ? _keysOrder : _keysOrder.mid(0, _firstContainerKeyCount);
}

void Json5ParserHandler::_openContainer(JsonValue container)
{
    // The root has level 0, so 256 containers can be open at levels 0 to 255 and the next one is
    // refused.
    if (_level + 1 >= kDeepestNesting) {
        if (!_tooDeep)
            parserFoundError(QStringLiteral("containers nested deeper than %1").arg(kDeepestNesting));
        _tooDeep = true;
        return;
    }
    JsonValue* opened = nullptr;
    if (_level == -1) {
        _idata = std::move(container);
        opened = &*_idata;
    } else if (_top && _top->isArray()) {
        // The new element's address stays good while it is open, because only the innermost
        // container grows; its ancestors gain no members until it closes.
        opened = &_top->append(std::move(container));
    } else if (_top) {
        opened = &_setMember(std::move(container));
    } else {
        return;
    }
    ++_level;
    // For the root this pushes null, so closing the root sets _top back to null.
    _parent.push_back(_top);
    _memberIndexes.emplace_back();
    _top = opened;
}

void Json5ParserHandler::_closeContainer()
{
    if (_parent.empty())
        return;
    --_level;
    // Only the first drop from level 1 to 0 sets the count. An empty first container sets it to 0,
    // which is why "not set" is -1.
    if (_level == 0 && _firstContainerKeyCount < 0)
        _firstContainerKeyCount = _keysOrder.size();
    _top = _parent.back();
    _parent.pop_back();
    _memberIndexes.pop_back();
}

void Json5ParserHandler::_store(JsonValue value)
{
    // A document that is just a scalar, such as 5, is dropped here: parsing succeeds but data()
    // stays null.
    if (_level < 0 || !_top)
        return;
    if (_top->isArray())
        _top->append(std::move(value));
    else
        _setMember(std::move(value));
}

JsonValue& Json5ParserHandler::_setMember(JsonValue value)
{
    if (_memberIndexes.empty())
        return _top->set(_key, std::move(value));
    const JsonValue::Object& members = _top->members();
    QHash<QString, qsizetype>& index = _memberIndexes.back();
    // Small objects do without an index. With 16 members present, the next one builds it from
    // positions 0 to 15, and later members keep it up to date.
    if (index.isEmpty() && members.size() < kIndexedMembers)
        return _top->set(_key, std::move(value));
    if (index.isEmpty()) {
        index.reserve(qsizetype(members.size()) * 2);
        for (size_t i = 0; i < members.size(); ++i)
            index.insert(members[i].first, qsizetype(i));
    }
    // A repeated key reuses the position of its earlier member, so the index holds one position
    // per key.
    const auto found = index.constFind(_key);
    if (found != index.constEnd())
        return _top->setAt(*found, _key, std::move(value));
    // The size must be read before the append: with 16 members the new one lands at position 16.
    index.insert(_key, qsizetype(members.size()));
    return _top->setAt(-1, _key, std::move(value));
}
