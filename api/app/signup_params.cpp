/*
 * Prints sign-up parameters from a copy whose password is overwritten first, leaving the original
 * unchanged.
 */
#include "api/app/signup_params.h"

#include "api/codec/printed_form.h"

namespace mervanta {

QString SignupParams::toString() const
{
    SignupParams shown = *this;
    shown.password = QStringLiteral("<hidden>");
    return PrintedForm::of(shown);
}

} // namespace mervanta
