#pragma once

#include <memory>

class QObject;

namespace mervanta {

class AppLocalizations;

// The catalogue of the QML engine that `object` lives in; the English
// catalogue when it lives in none (C++ tests, objects made before QML).
std::shared_ptr<const AppLocalizations> onboardingCatalogue(const QObject* object);

} // namespace mervanta
