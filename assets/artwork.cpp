/*
 * Draws the program's pictures with QPainter onto transparent pixmaps from canvas, sharing the
 * four colours below. logo paints the tin into an inset square, and passwordPicture paints a
 * padlock over a fresh logo. indicatorFrames renders indicatorFrameCount frames of a dot ring
 * sized for indicatorSize, and glyph draws one button symbol scaled to the requested size.
 */
#include "artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace artwork {

namespace {
const QColor tin(96, 110, 128);
const QColor tinLight(176, 188, 204);
const QColor crust(214, 150, 72);
const QColor berry(255, 10, 76);

QPixmap canvas(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A round baking tin seen from above at a slant, with a pie in it.
void drawTin(QPainter &p, const QRectF &r)
{
    // Rim and body overlap: for a height of 100 the rim spans 25 to 75 and the body 50 to 90.
    const QRectF rim(r.left(), r.top() + r.height() * 0.25, r.width(), r.height() * 0.5);
    const QRectF body(r.left(), r.top() + r.height() * 0.5, r.width(), r.height() * 0.4);
    QLinearGradient metal(r.topLeft(), r.topRight());
    metal.setColorAt(0, tin);
    metal.setColorAt(0.5, tinLight);
    metal.setColorAt(1, tin);
    p.setPen(QPen(tin.darker(140), r.width() / 40.0));
    p.setBrush(metal);
    // Drawn back to front: side wall, bottom ellipse, then the rim over both.
    p.drawRect(body.adjusted(0, -body.height() * 0.1, 0, -body.height() * 0.5));
    p.drawEllipse(body.adjusted(0, 0, 0, 0));
    p.drawEllipse(rim);
    p.setBrush(crust);
    p.drawEllipse(rim.adjusted(rim.width() * 0.08, rim.height() * 0.1, -rim.width() * 0.08, -rim.height() * 0.1));
    p.setPen(QPen(crust.darker(150), r.width() / 50.0));
    const QPointF c = rim.center();
    // Six cuts 60 degrees apart from 30 degrees, scaled by the rim's width and height so they
    // follow its slant.
    for (int i = 0; i < 6; ++i) {
        const qreal a = qDegreesToRadians(30.0 + i * 60.0);
        p.drawLine(c, c + QPointF(qCos(a) * rim.width() * 0.3, qSin(a) * rim.height() * 0.3));
    }
    p.setBrush(berry);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, rim.width() * 0.06, rim.height() * 0.1);
}
} // namespace

QPixmap logo(int size)
{
    QPixmap pixmap = canvas(size, size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawTin(p, QRectF(size * 0.06, size * 0.04, size * 0.88, size * 0.9));
    return pixmap;
}

QPixmap passwordPicture(int size)
{
    QPixmap pixmap = logo(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A padlock in the corner: the tin stays closed without the password.
    const QRectF body(size * 0.55, size * 0.62, size * 0.36, size * 0.3);
    p.setPen(QPen(QColor(60, 60, 60), size / 30.0));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree: 0 to 180*16 is the upper half of the shackle.
    p.drawArc(QRectF(body.left() + body.width() * 0.18, body.top() - body.height() * 0.6, body.width() * 0.64,
                     body.height() * 1.1),
              0, 180 * 16);
    p.setBrush(QColor(230, 180, 40));
    p.drawRoundedRect(body, size / 25.0, size / 25.0);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(body.center(), size / 30.0, size / 30.0);
    return pixmap;
}

QList<QPixmap> indicatorFrames()
{
    // A ring of dots with one bright dot that walks round once per 22 frames.
    QList<QPixmap> frames;
    const int dots = 11;
    for (int frame = 0; frame < indicatorFrameCount; ++frame) {
        QPixmap pixmap = canvas(indicatorSize, indicatorSize);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // head advances 11/22, half a dot, per frame, so frame 5 puts it at 2.5 and after 22
        // frames it is back at 0.
        const qreal head = frame * dots / qreal(indicatorFrameCount);
        for (int d = 0; d < dots; ++d) {
            // Dots start at the top and, with y pointing down, go clockwise.
            const qreal a = 2 * M_PI * d / dots - M_PI / 2;
            // behind is how far d trails the head, wrapped into 0 to 11; each dot behind dims by
            // 40, down to 40. With head 2.5, dot 2 gets 235, dot 0 gets 155, and dot 3 wraps to
            // 10.5 and gets 40.
            qreal behind = head - d;
            while (behind < 0)
                behind += dots;
            const int alpha = qBound(40, int(255 - behind * 40), 255);
            p.setBrush(QColor(berry.red(), berry.green(), berry.blue(), alpha));
            // Centre 10 and radius 7.5 fit the 20-pixel indicator: the outermost dot edge reaches
            // 19.2.
            p.drawEllipse(QPointF(10 + 7.5 * qCos(a), 10 + 7.5 * qSin(a)), 1.7, 1.7);
        }
        frames << pixmap;
    }
    return frames;
}

QPixmap glyph(Glyph which, int size)
{
    QPixmap pixmap = canvas(size, size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // Stroke is a tenth of the size but never under 1.5 pixels, e.g. 1.6 for size 16 and 1.5 for
    // size 12.
    QPen pen(QColor(70, 70, 70), qMax(1.5, s / 10.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (which) {
    case Glyph::Refresh: {
        const QRectF r(s * 0.2, s * 0.2, s * 0.6, s * 0.6);
        // A 280-degree arc from 60 degrees leaves an 80-degree gap at the upper right, where the
        // arrowhead sits.
        p.drawArc(r, 60 * 16, 280 * 16);
        QPainterPath arrow;
        arrow.moveTo(s * 0.62, s * 0.12);
        arrow.lineTo(s * 0.78, s * 0.26);
        arrow.lineTo(s * 0.56, s * 0.34);
        p.drawPath(arrow);
        break;
    }
    case Glyph::Eject: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 70, 70));
        QPolygonF triangle({QPointF(s * 0.5, s * 0.12), QPointF(s * 0.9, s * 0.58), QPointF(s * 0.1, s * 0.58)});
        p.drawPolygon(triangle);
        p.drawRect(QRectF(s * 0.1, s * 0.7, s * 0.8, s * 0.16));
        break;
    }
    case Glyph::Restore:
        p.drawLine(QPointF(s * 0.5, s * 0.1), QPointF(s * 0.5, s * 0.7));
        p.drawPolyline(QPolygonF({QPointF(s * 0.25, s * 0.45), QPointF(s * 0.5, s * 0.7), QPointF(s * 0.75, s * 0.45)}));
        p.drawLine(QPointF(s * 0.15, s * 0.88), QPointF(s * 0.85, s * 0.88));
        break;
    case Glyph::Backup:
        p.drawLine(QPointF(s * 0.5, s * 0.7), QPointF(s * 0.5, s * 0.1));
        p.drawPolyline(QPolygonF({QPointF(s * 0.25, s * 0.35), QPointF(s * 0.5, s * 0.1), QPointF(s * 0.75, s * 0.35)}));
        p.drawLine(QPointF(s * 0.15, s * 0.88), QPointF(s * 0.85, s * 0.88));
        break;
    case Glyph::Prepare:
        p.setBrush(crust);
        p.drawRoundedRect(QRectF(s * 0.15, s * 0.2, s * 0.7, s * 0.6), s * 0.1, s * 0.1);
        p.drawLine(QPointF(s * 0.15, s * 0.4), QPointF(s * 0.85, s * 0.4));
        break;
    case Glyph::Abort:
        // Only the colour changes, so the cross keeps the shared width and round caps.
        pen.setColor(berry);
        p.setPen(pen);
        p.drawLine(QPointF(s * 0.2, s * 0.2), QPointF(s * 0.8, s * 0.8));
        p.drawLine(QPointF(s * 0.8, s * 0.2), QPointF(s * 0.2, s * 0.8));
        break;
    }
    return pixmap;
}

} // namespace artwork
