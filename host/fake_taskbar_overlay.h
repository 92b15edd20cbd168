#pragma once

#include "host/taskbar_overlay.h"

#include <QList>

// The overlay of tests: records what it was asked to show and can refuse
// to make icons.
class FakeTaskbarOverlay : public TaskbarOverlay {
public:
    struct Shown {
        QImage icon;
        QString description;
    };

    QImage makeIcon(const QByteArray& rgba, int width, int height) const override;
    void apply(const QImage& icon, const QString& description) override;

    // Every apply, in order.
    QList<Shown> shown;
    // Makes makeIcon fail.
    bool failIcons = false;
};
