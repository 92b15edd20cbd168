#include "app/mail/engine/mail_formatting_marks.h"

#include "api/async/detached_task.h"
#include "app/core/core_service.h"

namespace mervanta {

MailFormattingMarks& MailFormattingMarks::instance()
{
    // Lives as long as the process, like the services that listen to it.
    static auto* const marks = [] {
        auto* made = new MailFormattingMarks;
        made->followCore();
        return made;
    }();
    return *marks;
}

void MailFormattingMarks::followCore()
{
    CoreService& core = CoreService::instance();
    core.addSessionOpenedHook([this] { return takeStoredValue(); });
    if (core.session())
        DetachedTask::start(takeStoredValue());
}

QCoro::Task<void> MailFormattingMarks::takeStoredValue()
{
    setValue(CoreService::instance().preferences().emailShowFormatting());
    // Changes are stored from the first session on; the value just taken
    // is not stored again.
    if (!m_storing) {
        m_storing = true;
        connect(this, &MailFormattingMarks::valueChanged, this, [this] {
            DetachedTask::start(CoreService::instance().preferences().setEmailShowFormatting(m_value));
        });
    }
    co_return;
}

void MailFormattingMarks::setValue(bool value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

} // namespace mervanta

#include "moc_mail_formatting_marks.cpp"
