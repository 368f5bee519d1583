#include "scanui/ScanReadingsExport.h"

#include <QFileInfo>

#include "common/AtomicFile.h"
#include "scan/MeterJson.h"
#include "scan/ReadingsCsv.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/UiText.h"

namespace cardenor::ui {

namespace {

// Readings carry their time as a spreadsheet reads it, in local time.
std::string timeText(const QDateTime& when) {
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

}  // namespace

QString ScanReadingsExport::askFile(Format& format) const {
    const QString suggested = QString::fromStdString((m_state.Project_Dir / "readings.csv").string());
    QString path = FileDialog::getSaveFileName(m_window, msg(m_state, 693), suggested, msg(m_state, 694));
    if (path.isEmpty()) return path;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty()) path += QStringLiteral(".csv");
    format = suffix == QStringLiteral("json") ? Format::Json : Format::Csv;
    return path;
}

void ScanReadingsExport::exportWired(const std::vector<scan::TSlave_MBus>& meters,
                                     const std::vector<scan::MeterReadOut>& readOuts, const QDateTime& readAt) {
    Format format = Format::Csv;
    const QString path = askFile(format);
    if (path.isEmpty()) return;
    const auto rows = scan::wiredReadingRows(meters, timeText(readAt));
    write(path, format == Format::Json ? scan::wiredMetersJson(meters, readOuts) : scan::readingsCsv(rows),
          rows.size());
}

void ScanReadingsExport::exportWireless(const std::vector<scan::TSlave_wMBus>& meters) {
    Format format = Format::Csv;
    const QString path = askFile(format);
    if (path.isEmpty()) return;
    const auto rows = scan::wirelessReadingRows(meters, [](std::chrono::system_clock::time_point t) {
        return timeText(QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count()));
    });
    write(path, format == Format::Json ? scan::wirelessMetersJson(meters) : scan::readingsCsv(rows), rows.size());
}

void ScanReadingsExport::write(const QString& path, const std::string& bytes, std::size_t readings) {
    const std::string error = saveFileAtomically(std::filesystem::path(path.toStdWString()), bytes);
    if (!error.empty()) {
        MessageBox::error(m_window, msg(m_state, 696) + QString::fromStdString(error));
        return;
    }
    MessageBox::show(m_window, MsgKind::Information, QString::number(readings) + msg(m_state, 695) + path);
}

}  // namespace cardenor::ui
