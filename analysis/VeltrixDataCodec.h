#pragma once

#include "analysis/VeltrixData.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The compact binary form of a finished analysis, in which the analyzer helper hands a result to
// its worker. Everything the window and the exports read travels: the options and kind flags, the
// duration, the map location, the result record (summary with its cover, extended tree, stream
// dictionaries, export keys), the flat tool info and the tree data. Nodes, flat items and
// children lists that the sender shares are shared again after decoding, and each distinct text
// is written once.
//
// The form starts with a magic and a version; a decoder accepts only its own version.
//
// Threads: stateless class operations, safe on any thread.
// Failures: decode answers null with a message in error for anything that is not a whole
// encoding of this version (truncated, garbage, trailing bytes); it never reads past its input.
class VeltrixDataCodec {
public:
    static constexpr quint8 kVersion = 3;

    static QByteArray encode(const VeltrixData& data);
    static std::shared_ptr<VeltrixData> decode(const QByteArray& bytes, QString* error = nullptr);

private:
    class Writer;
    class Reader;
};
