/*
 * Converts an ExportValue tree to libplist nodes and serialises them in binary form.
 * Converter::convert() visits the variant and the node() overloads recurse through it for lists
 * and objects. Each node is held by a PlistNode until its parent takes it, so a failure part way
 * frees what was built. Problems are noted in Converter's fields and logged by serialize().
 */
#include "export/PlistExportWriter.h"

#include "core/NativePath.h"

#include "core/Log.h"

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

namespace {

// plist_free() frees a container together with its children, so it may be called only on a node
// that has no parent.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
// Owns a node until it is handed to its parent container, which then owns it.
using PlistNode = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;

// The buffer comes from libplist's allocator and has to go back through the library's own
// function, not delete.
struct BinaryDeleter {
    void operator()(char* bytes) const { plist_to_bin_free(bytes); }
};

class Converter {
public:
    QString error;
    bool replacedNul = false;

    PlistNode convert(const ExportValue& value)
    {
        return std::visit([&](const auto& v) { return node(v); }, value.storage());
    }

private:
    PlistNode node(std::monostate)
    {
        error = QStringLiteral("a null value has no property list form");
        return nullptr;
    }
    PlistNode node(bool b) { return PlistNode(plist_new_bool(b ? 1 : 0)); }
    PlistNode node(int64_t n) { return PlistNode(plist_new_uint(static_cast<uint64_t>(n))); }
    PlistNode node(double d) { return PlistNode(plist_new_real(d)); }
    // The format's strings end at a NUL: one becomes U+FFFD rather than cutting the text short.
    QByteArray text(const QString& value)
    {
        const QString s = NativePath::escapedBytes(value);
        if (!s.contains(QChar(0)))
            return s.toUtf8();
        replacedNul = true;
        QString copy = s;
        return copy.replace(QChar(0), QChar(QChar::ReplacementCharacter)).toUtf8();
    }
    // The temporary byte array lives until the end of the full expression, long enough for the
    // library to copy the text.
    PlistNode node(const QString& s) { return PlistNode(plist_new_string(text(s).constData())); }
    PlistNode node(const ExportValue::List& items)
    {
        PlistNode array(plist_new_array());
        for (const ExportValue& item : items) {
            PlistNode child = convert(item);
            // A null child fails the whole tree; returning here destroys the array with the items
            // already appended.
            if (!child)
                return nullptr;
            // release() hands the child to the array. With get() instead, both would free it.
            plist_array_append_item(array.get(), child.release());
        }
        return array;
    }
    PlistNode node(const ExportValue::Members& members)
    {
        PlistNode dict(plist_new_dict());
        for (const auto& [key, value] : members) {
            PlistNode child = convert(value);
            if (!child)
                return nullptr;
            // Keys pass through text() like values, so they get the same byte and NUL handling.
            plist_dict_set_item(dict.get(), text(key).constData(), child.release());
        }
        return dict;
    }
};

} // namespace

std::optional<QByteArray> PlistExportWriter::serialize(const ExportValue& value)
{
    Converter converter;
    const PlistNode root = converter.convert(value);
    // Checked before the root, so the replacement is logged even when the conversion fails.
    if (converter.replacedNul)
        VLOG("%s", "a value holds a NUL character, written as U+FFFD in the property list");
    if (!root) {
        VLOG("%s", qUtf8Printable(converter.error));
        return std::nullopt;
    }
    char* raw = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &raw, &length);
    // Takes ownership before the checks, so the early return frees the buffer too; the deleter is
    // not run for null.
    const std::unique_ptr<char, BinaryDeleter> bytes(raw);
    if (!bytes || length == 0) {
        VLOG("%s", "the property list serialiser gave no data");
        return std::nullopt;
    }
    // Copies the bytes, since the library's buffer is freed on return.
    return QByteArray(bytes.get(), static_cast<qsizetype>(length));
}

std::optional<QByteArray> PlistExportWriter::write(const ExportEntryList& entries) const
{
    return serialize(ExportValue::exportObjectForEntries(entries, m_skipFilePrivate));
}
