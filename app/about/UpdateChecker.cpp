/*
 * Fetches a small JSON answer from the update feed and compares the version in it with the
 * installed one. check starts the request and returns; onFinished sorts out errors, lets
 * _readAnswer judge a body within the limit and emits finished. m_reply is the one request in
 * flight, and m_installed and m_tooLarge belong to it, so check sets them anew for each request.
 */
#include "app/about/UpdateChecker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QUrlQuery>
#include <QVersionNumber>

namespace {

constexpr qint64 kMaxAnswer = 64 * 1024;
constexpr int kTimeoutMs = 20000;

} // namespace

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

UpdateChecker::~UpdateChecker() = default;

std::optional<QUrl> UpdateChecker::configuredFeed()
{
#ifdef VELTRIX_UPDATE_FEED
    return feedWithSystemVersion(QUrl(QStringLiteral(VELTRIX_UPDATE_FEED)));
#else
    return std::nullopt;
#endif
}

QUrl UpdateChecker::feedWithSystemVersion(const QUrl& feed)
{
    QUrl url = feed;
    QUrlQuery query(url);
    // fromString stops at the first part that is not a number, so "6.1.0-18-amd64" is sent as
    // "6.1.0"; items already in the feed's query stay.
    query.addQueryItem(QStringLiteral("_osver"), QVersionNumber::fromString(QSysInfo::kernelVersion()).toString());
    url.setQuery(query);
    return url;
}

QString UpdateChecker::currentVersion()
{
    return QStringLiteral(VELTRIX_VERSION);
}

void UpdateChecker::check(const QUrl& feed, const QString& installedVersion)
{
    if (m_reply) {
        // Disconnect before abort: abort emits finished at once, and onFinished would then report
        // the dropped check.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_installed = installedVersion;
    m_tooLarge = false;
    QNetworkRequest request(feed);
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > kMaxAnswer && m_reply) {
            // Set before abort, which runs onFinished from inside the call, where the flag picks
            // the message.
            m_tooLarge = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateChecker::onFinished);
}

void UpdateChecker::onFinished()
{
    QNetworkReply* reply = m_reply;
    // Cleared before the signal goes out, so a slot may call check again without aborting this
    // finished reply.
    m_reply = nullptr;
    reply->deleteLater();
    Result result;
    if (reply->error() != QNetworkReply::NoError) {
        result.message = m_tooLarge ? tr("The update feed's answer is too large.") : reply->errorString();
    } else {
        // Reading one byte past the limit tells a full answer from an excessive one: 65536 bytes
        // pass, 65537 are too large.
        const QByteArray body = reply->read(kMaxAnswer + 1);
        result = body.size() > kMaxAnswer
                     ? Result{Outcome::Failed, {}, {}, tr("The update feed's answer is too large.")}
                     : _readAnswer(body, m_installed);
    }
    emit finished(result);
}

UpdateChecker::Result UpdateChecker::_readAnswer(const QByteArray& body, const QString& installedVersion)
{
    Result result;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QString latest = document.object().value(QStringLiteral("version")).toString();
    const QVersionNumber latestNumber = QVersionNumber::fromString(latest);
    // Broken JSON gives an empty object and so a null version number; the outcome then keeps its
    // default, Failed. A suffix is dropped: "1.2.0-rc1" counts as 1.2.0.
    if (!document.isObject() || latestNumber.isNull()) {
        result.message = tr("The update feed's answer cannot be read.");
        return result;
    }
    result.latestVersion = latestNumber.toString();
    const QUrl page(document.object().value(QStringLiteral("url")).toString());
    if (page.isValid() && (page.scheme() == QLatin1String("https") || page.scheme() == QLatin1String("http")))
        result.page = page;
    // Compared part by part as numbers, so 1.10.0 beats 1.9.3. An installed version ahead of the
    // feed's counts as up to date.
    if (latestNumber > QVersionNumber::fromString(installedVersion)) {
        result.outcome = Outcome::NewerAvailable;
        result.message = tr("Veltrix %1 is available; you have %2.").arg(result.latestVersion, installedVersion);
    } else {
        result.outcome = Outcome::UpToDate;
        result.message = tr("Veltrix %1 is the latest version.").arg(installedVersion);
    }
    return result;
}
