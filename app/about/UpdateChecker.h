#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Asks the update feed whether a newer Veltrix exists. Distributions update the program, so this
// exists only in builds that set VELTRIX_UPDATE_FEED; the checker itself is always built (and
// tested), the menu command only with a feed.
//
// The feed answers a JSON object: {"version": "1.2.0", "url": "https://…"} ("url", the page to
// get it from, is optional and kept only when it is http or https). Nothing is downloaded or run:
// the result only names the version and the page. The request is sent to the feed address plus
// "?_osver=" and this system's kernel version ("6.1.0").
//
// Ownership: owns its network manager and the reply in flight. Threads: main thread.
// Failures: no answer, an HTTP error, an answer over 64 KiB or one that is not such an object
// finish with Outcome::Failed and a message; never throws.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    enum class Outcome { UpToDate, NewerAvailable, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString latestVersion;
        QUrl page;
        QString message;
    };

    explicit UpdateChecker(QObject* parent = nullptr);
    ~UpdateChecker() override;

    // The build's feed with the system's version added; absent when the build names no feed.
    static std::optional<QUrl> configuredFeed();
    static QUrl feedWithSystemVersion(const QUrl& feed);
    // This program's version (the CMake project version).
    static QString currentVersion();

    // Starts a check (dropping one in flight); finished follows, always exactly once.
    void check(const QUrl& feed, const QString& installedVersion = currentVersion());

signals:
    void finished(const UpdateChecker::Result& result);

private:
    // How an answer reads against the installed version.
    static Result _readAnswer(const QByteArray& body, const QString& installedVersion);
    void onFinished();

    QNetworkAccessManager* m_network;
    QNetworkReply* m_reply = nullptr;
    QString m_installed;
    bool m_tooLarge = false;
};
