#include "actions/CapitalLetters.h"

#include "platform/DisplayText.h"

#include <QString>

std::string CapitalLetters(const std::string& name) {
    return QString::fromStdString(DisplayText(name)).toUpper().toStdString();
}
