// The About box, the Acknowledgments, and the update check against a tiny local HTTP server.

#include "app/about/AboutDialog.h"
#include "app/about/UpdateChecker.h"

#include "../PieceScreenshots.h"

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Answers every request with one canned HTTP response and remembers the request lines.
class TinyHttpServer : public QObject {
public:
    // No port is given to listen, so the system picks a free one and url() reads it back. Test
    // runs side by side therefore do not compete for a fixed port.
    explicit TinyHttpServer(QByteArray response) : m_response(std::move(response))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            // The socket is also the context object of this connection, so the handler goes away
            // together with the socket.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                // Keeps the request line alone, such as "GET /update.php?_osver=... HTTP/1.1",
                // which is enough to check the path and the query.
                requests.append(request.left(request.indexOf("\r\n")));
                socket->write(m_response);
                // Qt writes out the pending bytes before it closes the connection, so the response
                // just queued is not cut off.
                socket->disconnectFromHost();
            });
        });
    }
    QUrl url(const char* path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path)));
    }
    QList<QByteArray> requests;

private:
    QTcpServer m_server;
    QByteArray m_response;
};

// The length is computed from the body, so it matches for every case: "{}" announces 2 bytes. The
// connection header agrees with the server, which hangs up after one answer.
QByteArray http(const char* status, const QByteArray& body)
{
    return QByteArray("HTTP/1.1 ") + status +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Turns the asynchronous check into a blocking call: the finished signal stores the result and
// ends the local loop. The loop is declared last and is the receiver of the connection, so it is
// destroyed first, and the handler cannot run once the result is gone. If the timer ends the loop
// instead, a default result is returned.
UpdateChecker::Result checkOnce(const QUrl& url, const QString& installed)
{
    UpdateChecker checker;
    UpdateChecker::Result result;
    QEventLoop loop;
    QObject::connect(&checker, &UpdateChecker::finished, &loop, [&](const UpdateChecker::Result& r) {
        result = r;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit); // only keeps a broken build from hanging
    checker.check(url, installed);
    loop.exec();
    return result;
}

} // namespace

TEST(TheUpdateChecker, readsTheFeedsAnswerAgainstTheInstalledVersion)
{
    using Outcome = UpdateChecker::Outcome;
    // "newer" also proves that versions are compared number by number: as text, "0.10.0" would
    // sort before "0.9.1". A link that is not a web address loses the link but not the news of the
    // version. The "too large" body is valid JSON with a higher version and 102400 filler
    // characters, so its size is the reason it must fail.
    const struct {
        const char* name;
        QByteArray response;
        Outcome outcome;
        const char* latest;
        const char* page;
    } cases[] = {
        {"newer", http("200 OK", R"({"version": "0.10.0", "url": "https://example.org/get"})"), Outcome::NewerAvailable,
         "0.10.0", "https://example.org/get"},
        {"same", http("200 OK", R"({"version": "0.9.1"})"), Outcome::UpToDate, "0.9.1", ""},
        {"older", http("200 OK", R"({"version": "0.9"})"), Outcome::UpToDate, "0.9", ""},
        {"a page that is no web page", http("200 OK", R"({"version": "1.0", "url": "file:///etc/passwd"})"),
         Outcome::NewerAvailable, "1.0", ""},
        {"no version", http("200 OK", R"({"name": "Veltrix"})"), Outcome::Failed, "", ""},
        {"not JSON", http("200 OK", "<html>update</html>"), Outcome::Failed, "", ""},
        {"not found", http("404 Not Found", "{}"), Outcome::Failed, "", ""},
        {"too large", http("200 OK", R"({"version": "9.0", "pad": ")" + QByteArray(100 * 1024, 'x') + "\"}"),
         Outcome::Failed, "", ""},
    };
    for (const auto& c : cases) {
        TinyHttpServer server(c.response);
        const UpdateChecker::Result result =
            checkOnce(UpdateChecker::feedWithSystemVersion(server.url("/update.php")), QStringLiteral("0.9.1"));
        EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.message.toStdString();
        EXPECT_EQ(result.latestVersion, QString::fromLatin1(c.latest)) << c.name;
        EXPECT_EQ(result.page.toString(), QString::fromLatin1(c.page)) << c.name;
        // Every outcome carries a text for the user, the failures included.
        EXPECT_FALSE(result.message.isEmpty()) << c.name;
        // Exactly one request is expected per check. Asserting the count here also makes the
        // access to the first request below valid.
        ASSERT_EQ(server.requests.size(), 1) << c.name;
        EXPECT_TRUE(server.requests.front().startsWith("GET /update.php?_osver=")) << server.requests.front().data();
    }
    // Covers a connection that cannot be made, as opposed to a server that gives a bad answer.
    // Nothing is expected to listen on port 1 of the local machine.
    const UpdateChecker::Result refused =
        checkOnce(QUrl(QStringLiteral("http://127.0.0.1:1/update.php")), QStringLiteral("0.9.1"));
    EXPECT_EQ(refused.outcome, Outcome::Failed);
}

TEST(TheUpdateChecker, addsTheSystemVersionToTheFeed)
{
    const QUrl url = UpdateChecker::feedWithSystemVersion(QUrl(QStringLiteral("https://updates.example/update.php")));
    const QString version = QUrlQuery(url).queryItemValue(QStringLiteral("_osver"));
    // The version needs three numeric parts: "12.4.0" matches, "12.4" does not. The feed's path
    // must stay as it was, with the version added as a query item.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch())
        << version.toStdString();
    EXPECT_EQ(url.path(), QStringLiteral("/update.php"));
#ifndef VELTRIX_UPDATE_FEED
    // Applies to builds without a configured feed. There the menu command is not created at all,
    // so whoever calls this function has to expect a null pointer.
    EXPECT_FALSE(UpdateChecker::configuredFeed());
    QWidget window;
    EXPECT_EQ(AboutDialog::createCheckForUpdatesAction(&window), nullptr) << "no feed, no command";
#endif
}

TEST(TheAboutBox, namesTheVersionAndAcknowledgesEveryLibrary)
{
    // The palette belongs to the whole application, so it is saved here and put back at the end;
    // otherwise tests that run later would inherit the dark one.
    const QPalette original = QApplication::palette();
    for (const auto& [name, palette] : lightAndDarkPalettes()) {
        QApplication::setPalette(palette);
        AboutDialog* about = AboutDialog::showAbout(nullptr);
        EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("version"))->text(),
                  QStringLiteral("Version " VELTRIX_PROJECT_VERSION));
        EXPECT_TRUE(followsTheApplicationPalette(*about)) << name;
        EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("icon"))->pixmap().size(), QSize(64, 64));
        saveScreenshot(*about, QStringLiteral("about-%1").arg(QLatin1String(name)));

        about->findChild<QPushButton*>(QStringLiteral("acknowledgments"))->click();
        QDialog* acknowledgments = nullptr;
        // The click does not hand back the dialog it opens, so the dialog is found among the
        // top-level widgets by the text browser inside it. The visibility test skips dialogs that
        // were closed but still exist.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<QTextBrowser*>(QStringLiteral("acknowledgmentsText")))
                acknowledgments = qobject_cast<QDialog*>(w);
        ASSERT_TRUE(acknowledgments) << name;
        const QString text = acknowledgments->findChild<QTextBrowser*>()->toPlainText();
        // Checks that library names and licence names occur somewhere in the text, matching case.
        // It does not check which licence stands beside which library, so a new dependency needs
        // its own entries here.
        for (const char* needle :
             {"MediaInfo", "BSD-2-Clause", "Exiv2", "GPL-2.0-or-later", "libheif", "LGPL-3.0-or-later", "ExifTool",
              "Artistic", "Qt", "LGPL-3.0", "Little CMS", "MIT", "OpenSSL", "Apache-2.0", "libplist",
              "LGPL-2.1-or-later", "nlohmann-json", "GIO", "FFmpeg"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(needle))) << needle;
        EXPECT_TRUE(followsTheApplicationPalette(*acknowledgments)) << name;
        saveScreenshot(*acknowledgments, QStringLiteral("acknowledgments-%1").arg(QLatin1String(name)));
        acknowledgments->close();
        about->close();
        // Carries out the deletions posted so far, so the pass with the next palette does not meet
        // the dialogs of this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QApplication::setPalette(original);
}
