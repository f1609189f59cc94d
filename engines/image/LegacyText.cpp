#include "engines/image/LegacyText.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <memory>

namespace LegacyText {

const QList<Encoding>& encodings()
{
    static const QList<Encoding> list = {
        {QStringLiteral("windows-1252"), QT_TRANSLATE_NOOP("LegacyText", "Western (Windows-1252)")},
        {QStringLiteral("ISO-8859-1"), QT_TRANSLATE_NOOP("LegacyText", "Western (ISO Latin-1)")},
        {QStringLiteral("macintosh"), QT_TRANSLATE_NOOP("LegacyText", "Western (Mac Roman)")},
        {QStringLiteral("ISO-8859-2"), QT_TRANSLATE_NOOP("LegacyText", "Central European (ISO Latin-2)")},
        {QStringLiteral("windows-1250"), QT_TRANSLATE_NOOP("LegacyText", "Central European (Windows-1250)")},
        {QStringLiteral("windows-1251"), QT_TRANSLATE_NOOP("LegacyText", "Cyrillic (Windows-1251)")},
        {QStringLiteral("KOI8-R"), QT_TRANSLATE_NOOP("LegacyText", "Cyrillic (KOI8-R)")},
        {QStringLiteral("Shift_JIS"), QT_TRANSLATE_NOOP("LegacyText", "Japanese (Shift JIS)")},
        {QStringLiteral("GB18030"), QT_TRANSLATE_NOOP("LegacyText", "Chinese Simplified (GB 18030)")},
        {QStringLiteral("Big5"), QT_TRANSLATE_NOOP("LegacyText", "Chinese Traditional (Big5)")},
    };
    return list;
}

QString defaultEncoding()
{
    return QStringLiteral("windows-1252");
}

std::optional<QString> canonicalName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return std::nullopt;
    const QStringDecoder decoder(name.trimmed().toLatin1().constData());
    if (!decoder.isValid() || !decoder.name())
        return std::nullopt;
    return QString::fromLatin1(decoder.name());
}

namespace {

// Every byte sequence the converter cannot read becomes one U+FFFD. ICU's own substitute is U+001A
// for some code pages, and Qt's decoder drops an incomplete sequence at the end.
void replaceUndecodable(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                        UConverterCallbackReason reason, UErrorCode* error)
{
    if (reason > UCNV_IRREGULAR)
        return;
    *error = U_ZERO_ERROR;
    const UChar replacement = 0xfffd;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

} // namespace

QString decode(QByteArrayView bytes, const QString& encoding)
{
    const QByteArray name = canonicalName(encoding).value_or(defaultEncoding()).toLatin1();
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(name.constData(), &error));
    if (U_FAILURE(error) || !converter)
        return QString::fromLatin1(bytes); // ICU without its data: still every byte, as Latin-1
    ucnv_setToUCallBack(converter.get(), replaceUndecodable, nullptr, nullptr, nullptr, &error);
    // Room for the widest reading: two UTF-16 units per byte, and a replaced cut-off tail.
    QString text(2 * bytes.size() + 1, Qt::Uninitialized);
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
                                         bytes.data(), int32_t(bytes.size()), &error);
    if (U_FAILURE(error))
        return QString::fromLatin1(bytes);
    text.truncate(length);
    return text;
}

std::optional<QString> utf8(QByteArrayView bytes)
{
    // Stateless, so that a sequence cut off at the end counts as an error instead of waiting for
    // more bytes.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString withoutPadding(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == QChar(0) || text[end - 1] == QLatin1Char(' ')))
        --end;
    text.truncate(end);
    return text;
}

} // namespace LegacyText
