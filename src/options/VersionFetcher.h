#pragma once

#include <QString>
#include <functional>

namespace cardenor::ui {

// Fetches the version text the maker's server reports for a model. Any failure (no network,
// HTTP error, time-out) gives an empty text. The windows keep painting while it waits.
// Tests answer it instead of the network.
class VersionFetcher {
public:
    using Interceptor = std::function<QString(const QString& url)>;
    static QString fetch(const QString& url);
    static void setInterceptor(Interceptor interceptor);
};

// Check_Version: true when the server reports a newer version than the model's own.
bool Check_Version(int deviceType);

}  // namespace cardenor::ui
