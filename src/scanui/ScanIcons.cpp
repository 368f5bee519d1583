#include "scanui/ScanIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace cardenor::ui {

namespace {

constexpr int kSize = 16;

QPixmap canvas() {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A meter: a dial with a needle.
QPixmap meter() {
    auto pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 70, 140), 1.5));
    p.setBrush(QColor(210, 228, 250));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.drawLine(QPointF(8, 8), QPointF(12, 4.5));
    return pixmap;
}

// A variable: a small value bar.
QPixmap variable() {
    auto pixmap = canvas();
    QPainter p(&pixmap);
    p.setPen(QColor(20, 110, 40));
    p.setBrush(QColor(190, 235, 195));
    p.drawRect(QRect(2, 4, 11, 8));
    p.drawLine(4, 8, 11, 8);
    return pixmap;
}

// A detail: a dot.
QPixmap detail() {
    auto pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 120, 120));
    p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    return pixmap;
}

QPixmap padlock(bool closed) {
    auto pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = closed ? QColor(190, 30, 30) : QColor(30, 140, 50);
    p.setPen(QPen(body.darker(130), 1.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(4.5, 8);
    shackle.lineTo(4.5, 5);
    shackle.arcTo(QRectF(4.5, 1.5, 7, 7), 180, -180);
    if (closed)
        shackle.lineTo(11.5, 8);
    else
        shackle.lineTo(11.5, 4);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
    return pixmap;
}

}  // namespace

QIcon scanTreeLevelIcon(int level) {
    if (level <= 0) return QIcon(meter());
    if (level == 1) return QIcon(variable());
    return QIcon(detail());
}

QIcon scanCriptedIcon(bool encrypted) { return QIcon(padlock(encrypted)); }

}  // namespace cardenor::ui
