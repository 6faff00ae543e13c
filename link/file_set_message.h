// What an open or a save of a file set has to tell the user.
#pragma once

#include <QString>

namespace kestrovan {

// Empty when all went well.
struct FileSetMessage {
    QString title;
    QString text;
    bool isEmpty() const { return text.isEmpty(); }
};

} // namespace kestrovan
