#include "options/VersionFetcher.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "base/MakerSite.h"
#include "options/VersionCheck.h"

namespace cardenor::ui {

namespace {
VersionFetcher::Interceptor& interceptor() {
    static VersionFetcher::Interceptor instance;
    return instance;
}
constexpr int kRequestTimeoutMs = 15000;
}  // namespace

void VersionFetcher::setInterceptor(Interceptor i) { interceptor() = std::move(i); }

QString VersionFetcher::fetch(const QString& url) {
    if (interceptor()) return interceptor()(url);
    QNetworkAccessManager manager;
    manager.setCookieJar(nullptr);
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QString body = reply->error() == QNetworkReply::NoError ? QString::fromLatin1(reply->readAll()) : QString();
    reply->deleteLater();
    return body;
}

bool Check_Version(int deviceType) {
    const QString answer = VersionFetcher::fetch(QString::fromStdString(makerVersionUrl(deviceType)));
    return isNewerVersion(deviceType, answer.toStdString());
}

}  // namespace cardenor::ui
