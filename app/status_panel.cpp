// The status panel and the activity indicator.
#include "mainunit.h"

#include "status_line.h"

#include <QApplication>

void TTheTinbrook::setStatusLine(const QString &text, const QColor &colour)
{
    // Only the WindowText role changes; the panel keeps its other colours.
    QPalette p = pnStatus->palette();
    p.setColor(QPalette::WindowText, colour);
    pnStatus->setPalette(p);
    setStatusLine(text);
}

void TTheTinbrook::setStatusLine(const QString &text)
{
    pnStatus->setText(text);
}

QColor TTheTinbrook::statusColour() const
{
    return pnStatus->palette().color(QPalette::WindowText);
}

void TTheTinbrook::AnimateActivity(bool Stop)
{
    const int frames = AnimationImages.size();
    // Stopping puts the counter past the last frame so the wrap below resets it to 0; running
    // advances one frame, and with 22 frames frame 21 is followed by 0.
    if (Stop)
        AnimationFrame = frames;
    if (AnimationFrame >= frames - 1)
        AnimationFrame = 0;
    else
        ++AnimationFrame;
    AnimationImage->setPixmap(AnimationImages.at(AnimationFrame));
    AnimationImage->setVisible(!Stop);
    if (Stop)
        setStatusLine(plainStatusLine(StatusIdle));
    // Handles pending events so the new frame and text are painted before the caller carries on.
    QApplication::processEvents();
}

void TTheTinbrook::timerStartTimer()
{
    AnimateActivity(false);
}

void TTheTinbrook::timerStopTimer()
{
    AnimateActivity(true);
}
