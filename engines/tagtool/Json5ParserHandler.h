#pragma once

#include "engines/tagtool/JsonValue.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// Receives the events of a streaming JSON reader, one per token in document order, and builds
// the document tree from them. Besides the tree it records, in order and with duplicates, every
// object key met at depth 1 (`keysOrder`): for ExifTool's answer, an array of one object per
// file, those are the file object's tag keys in the order ExifTool printed them.
//
// Ownership: the handler owns its tree; `data` is valid while the handler lives. It cannot be
// copied or moved (it keeps pointers into its own tree while a document is read).
// Threads: one handler reads one document on one thread; handlers share nothing.
// Failures: nothing throws. `parseData` answers false unless the reader took one complete
// document; a syntax error is logged as "json parser found error: <description>". Containers
// nested deeper than kDeepestNesting end the reading as an error: ExifTool nests a few levels,
// and a tree as deep as a hostile answer could make would exhaust the stack when destroyed.
class Json5ParserHandler {
public:
    static constexpr int64_t kDeepestNesting = 256;

    // An empty handler: no root, no keys, level -1.
    Json5ParserHandler() = default;
    Json5ParserHandler(const Json5ParserHandler&) = delete;
    Json5ParserHandler& operator=(const Json5ParserHandler&) = delete;

    // Runs the streaming reader over the whole text with this handler receiving its events.
    // True when the first document in it was complete; anything after that document is not read.
    bool parseData(const QByteArray& json);

    // The reader's events.
    void parserFoundObjectStart();
    void parserFoundObjectKey(const QString& key);
    void parserFoundObjectEnd();
    void parserFoundArrayStart();
    void parserFoundArrayEnd();
    void parserFoundString(const QString& text);
    // `text` is the number as it was printed.
    void parserFoundNumber(double value, const QString& text);
    void parserFoundBoolean(bool value);
    void parserFoundNull();
    void parserFoundError(const QString& description);
    bool parserShouldSupportManyDocuments() const { return false; }
    void stopOnError() {}

    // The root container; null until the first container opened.
    const JsonValue* data() const { return _idata ? &*_idata : nullptr; }
    // The same, handed over; the handler holds no root afterwards.
    std::optional<JsonValue> takeData() { return std::exchange(_idata, std::nullopt); }
    const QStringList& keysOrder() const { return _keysOrder; }
    // The part of keysOrder recorded inside the first container at depth 1 (ExifTool's first
    // file object), so that an answer about several files never mixes their keys.
    QStringList firstContainerKeysOrder() const;
    // -1 outside the root, 0 inside it, 1 inside a container the root holds, and so on.
    int64_t level() const { return _level; }
    // A container went beyond kDeepestNesting; the reader stops at it.
    bool isTooDeep() const { return _tooDeep; }

private:
    void _openContainer(JsonValue container);
    void _closeContainer();
    void _store(JsonValue value);
    JsonValue& _setMember(JsonValue value);

    JsonValue* _top = nullptr;
    std::vector<JsonValue*> _parent;
    // Per open container, `_top`'s last: where each member's key is, once an object holds
    // enough members for a search through them to cost more (ExifTool's file object).
    std::vector<QHash<QString, qsizetype>> _memberIndexes;
    int64_t _level = -1;
    QString _key;
    std::optional<JsonValue> _idata;
    QStringList _keysOrder;
    qsizetype _firstContainerKeyCount = -1; // set when the first container at depth 1 closes
    bool _tooDeep = false;
};
