// The translation sources themselves: a translation that drops or adds a placeholder prints the
// wrong text (an argument lost, or "%2" shown to the user), one that drops an accelerator loses
// a menu's keyboard access.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

struct Message {
    QString context;
    QString source;
    QStringList translations; // one, or one per plural form
    bool plural = false;
    bool current = true; // not vanished or obsolete
};

QList<Message> messagesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Message> messages;
    QString context;
    Message message;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("name"))
                context = xml.readElementText();
            else if (xml.name() == QLatin1String("message"))
                message = {context, {}, {}, xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes")};
            else if (xml.name() == QLatin1String("source"))
                message.source = xml.readElementText();
            else if (xml.name() == QLatin1String("translation")) {
                const auto type = xml.attributes().value(QLatin1String("type"));
                message.current = type != QLatin1String("vanished") && type != QLatin1String("obsolete");
                if (!message.plural)
                    message.translations.append(xml.readElementText());
            } else if (xml.name() == QLatin1String("numerusform"))
                message.translations.append(xml.readElementText());
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            messages.append(message);
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// The numbered placeholders of a text, sorted: "%2 of %1" and "%1 sur %2" hold the same.
std::string placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%L?[1-9]"));
    QStringList found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found.append(match.captured());
    found.sort();
    return found.join(QLatin1Char(' ')).toStdString();
}

} // namespace

TEST(TheTranslationSources, keepEveryPlaceholderAndAcceleratorOfTheirSourceTexts)
{
    const QStringList sources =
        QDir(QStringLiteral(VELTRIX_TRANSLATIONS_DIR)).entryList({QStringLiteral("veltrix_*.ts")}, QDir::Files);
    ASSERT_FALSE(sources.isEmpty()) << "no translations in " VELTRIX_TRANSLATIONS_DIR;
    for (const QString& name : sources) {
        const QList<Message> messages = messagesOf(QStringLiteral(VELTRIX_TRANSLATIONS_DIR "/") + name);
        EXPECT_GT(messages.size(), 100) << name.toStdString();
        for (const Message& m : messages) {
            for (const QString& translation : m.translations) {
                if (!m.current || translation.isEmpty())
                    continue; // not shown: the source text is
                const std::string where =
                    (name + QLatin1Char(' ') + m.context + QStringLiteral(": ") + m.source).toStdString();
                EXPECT_EQ(placeholders(translation), placeholders(m.source)) << where;
                EXPECT_EQ(translation.count(QLatin1Char('&')), m.source.count(QLatin1Char('&'))) << where;
                // A plural form may say "one" in words; otherwise the count must appear.
                if (!m.plural) {
                    EXPECT_EQ(translation.contains(QLatin1String("%n")), m.source.contains(QLatin1String("%n")))
                        << where;
                }
            }
        }
    }
}
