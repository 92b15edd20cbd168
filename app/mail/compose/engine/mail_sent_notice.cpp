/*
 * Shows a success result whose text comes from the onboarding catalogue found through the caller's
 * context object.
 */
#include "app/mail/compose/engine/mail_sent_notice.h"

#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/show_action_results.h"

#include "app_localizations.h"

namespace mervanta {

void showMailSentNotice(const QObject* context)
{
    showActionResults(onboardingCatalogue(context)->mailSentNotice(), ActionResultState::success);
}

} // namespace mervanta
