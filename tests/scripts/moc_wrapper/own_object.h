#pragma once

#include <QObject>

// A class of this project that a sample's property points to.
class OwnObject : public QObject
{
    Q_OBJECT
};
