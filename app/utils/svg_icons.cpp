#include "app/utils/svg_icons.h"

#include <QHash>

namespace mervanta {

const QList<QPair<QString, QString>>& SvgIcons::table()
{
    static const QList<QPair<QString, QString>> entries = {
        {QStringLiteral("logo_call"), QStringLiteral("assets/icons/logo_call.svg")},
        {QStringLiteral("shield_cnsa"), QStringLiteral("assets/icons/shield_cnsa.svg")},
        {QStringLiteral("shield_niap"), QStringLiteral("assets/icons/shield_niap.svg")},
        {QStringLiteral("create_group"), QStringLiteral("assets/icons/create_group.svg")},
        {QStringLiteral("chat"), QStringLiteral("assets/icons/chat.svg")},
        {QStringLiteral("chat_selected"), QStringLiteral("assets/icons/chat_selected.svg")},
        {QStringLiteral("settings"), QStringLiteral("assets/icons/settings.svg")},
        {QStringLiteral("settings_call"), QStringLiteral("assets/icons/settings_call.svg")},
        {QStringLiteral("settings_selected"), QStringLiteral("assets/icons/settings_selected.svg")},
        {QStringLiteral("add_contact"), QStringLiteral("assets/icons/add_contact.svg")},
        {QStringLiteral("contact"), QStringLiteral("assets/icons/contact.svg")},
        {QStringLiteral("contact_selected"), QStringLiteral("assets/icons/contact_selected.svg")},
        {QStringLiteral("upload_profile_pic"), QStringLiteral("assets/icons/upload_profile_pic.svg")},
        {QStringLiteral("edit_profile_pic"), QStringLiteral("assets/icons/edit_profile_pic.svg")},
        {QStringLiteral("cnsa_logo"), QStringLiteral("assets/icons/cnsa_logo.svg")},
        {QStringLiteral("cnsa_logo_white"), QStringLiteral("assets/icons/cnsa_logo_white.svg")},
        {QStringLiteral("niap_logo"), QStringLiteral("assets/icons/niap_logo.svg")},
        {QStringLiteral("niap_logo_white"), QStringLiteral("assets/icons/niap_logo_white.svg")},
        {QStringLiteral("my_media_gallery"), QStringLiteral("assets/icons/my_media_gallery.svg")},
        {QStringLiteral("trash_bin"), QStringLiteral("assets/icons/trash_bin.svg")},
        {QStringLiteral("export"), QStringLiteral("assets/icons/export.svg")},
        {QStringLiteral("export_disabled"), QStringLiteral("assets/icons/export_disabled.svg")},
        {QStringLiteral("share"), QStringLiteral("assets/icons/share.svg")},
        {QStringLiteral("share_disabled"), QStringLiteral("assets/icons/share_disabled.svg")},
        {QStringLiteral("copy"), QStringLiteral("assets/icons/copy.svg")},
        {QStringLiteral("copy_disabled"), QStringLiteral("assets/icons/copy_disabled.svg")},
        {QStringLiteral("edit"), QStringLiteral("assets/icons/edit.svg")},
        {QStringLiteral("edit_disabled"), QStringLiteral("assets/icons/edit_disabled.svg")},
        {QStringLiteral("forward"), QStringLiteral("assets/icons/forward.svg")},
        {QStringLiteral("forward_disabled"), QStringLiteral("assets/icons/forward_disabled.svg")},
        {QStringLiteral("reply"), QStringLiteral("assets/icons/reply.svg")},
        {QStringLiteral("reply_disabled"), QStringLiteral("assets/icons/reply_disabled.svg")},
        {QStringLiteral("clear"), QStringLiteral("assets/icons/clear.svg")},
        {QStringLiteral("loudspeaker_on"), QStringLiteral("assets/icons/loudspeaker_on.svg")},
        {QStringLiteral("loudspeaker_off"), QStringLiteral("assets/icons/loudspeaker_off.svg")},
        {QStringLiteral("bt"), QStringLiteral("assets/icons/bt.svg")},
        {QStringLiteral("mute_off"), QStringLiteral("assets/icons/mute_off.svg")},
        {QStringLiteral("mute_on"), QStringLiteral("assets/icons/mute_on.svg")},
        {QStringLiteral("dialpad"), QStringLiteral("assets/icons/dialpad.svg")},
        {QStringLiteral("end_call"), QStringLiteral("assets/icons/end_call.svg")},
        {QStringLiteral("accept_call"), QStringLiteral("assets/icons/accept_call.svg")},
        {QStringLiteral("decline_call"), QStringLiteral("assets/icons/decline_call.svg")},
        {QStringLiteral("accept_arrow"), QStringLiteral("assets/icons/accept_arrow.svg")},
        {QStringLiteral("decline_arrow"), QStringLiteral("assets/icons/decline_arrow.svg")},
        {QStringLiteral("make_call"), QStringLiteral("assets/icons/make_call.svg")},
        {QStringLiteral("make_call_outline"), QStringLiteral("assets/icons/make_call_outline.svg")},
        {QStringLiteral("trash_bin_inactive"), QStringLiteral("assets/icons/trash_bin_inactive.svg")},
        {QStringLiteral("next"), QStringLiteral("assets/icons/next.svg")},
        {QStringLiteral("conversation"), QStringLiteral("assets/icons/conversation.svg")},
        {QStringLiteral("video_call"), QStringLiteral("assets/icons/video_call.svg")},
        {QStringLiteral("video_call_inactive"), QStringLiteral("assets/icons/video_call_inactive.svg")},
        {QStringLiteral("call"), QStringLiteral("assets/icons/call.svg")},
        {QStringLiteral("call_inactive"), QStringLiteral("assets/icons/call_inactive.svg")},
        {QStringLiteral("favorite"), QStringLiteral("assets/icons/favorite.svg")},
        {QStringLiteral("favorite_selected"), QStringLiteral("assets/icons/favorite_selected.svg")},
        {QStringLiteral("deactivate"), QStringLiteral("assets/icons/deactivate.svg")},
        {QStringLiteral("deactivate_inactive"), QStringLiteral("assets/icons/deactivate_inactive.svg")},
        {QStringLiteral("leave"), QStringLiteral("assets/icons/leave.svg")},
        {QStringLiteral("leave_inactive"), QStringLiteral("assets/icons/leave_inactive.svg")},
        {QStringLiteral("is_in_contact_list"), QStringLiteral("assets/icons/is_in_contact_list.svg")},
        {QStringLiteral("add_to_contact_list"), QStringLiteral("assets/icons/add_to_contact_list.svg")},
        {QStringLiteral("logo"), QStringLiteral("assets/icons/logo.svg")},
        {QStringLiteral("logo_grey"), QStringLiteral("assets/icons/logo_grey.svg")},
        {QStringLiteral("left_arrow"), QStringLiteral("assets/icons/left_arrow.svg")},
        {QStringLiteral("about"), QStringLiteral("assets/icons/about.svg")},
        {QStringLiteral("check_for_updates"), QStringLiteral("assets/icons/check_for_updates.svg")},
        {QStringLiteral("backup"), QStringLiteral("assets/icons/backup.svg")},
        {QStringLiteral("troubleshooting"), QStringLiteral("assets/icons/troubleshooting.svg")},
        {QStringLiteral("security"), QStringLiteral("assets/icons/security.svg")},
        {QStringLiteral("preferences"), QStringLiteral("assets/icons/preferences.svg")},
        {QStringLiteral("advanced_settings"), QStringLiteral("assets/icons/advanced_settings.svg")},
        {QStringLiteral("notifications"), QStringLiteral("assets/icons/notifications.svg")},
        {QStringLiteral("sign_up_logo"), QStringLiteral("assets/icons/sign_up_logo.svg")},
        {QStringLiteral("group"), QStringLiteral("assets/icons/group.svg")},
        {QStringLiteral("fingerprint"), QStringLiteral("assets/icons/fingerprint.svg")},
        {QStringLiteral("plus"), QStringLiteral("assets/icons/plus.svg")},
        {QStringLiteral("google_g_logo"), QStringLiteral("assets/icons/google_g_logo.svg")},
        {QStringLiteral("icon_compressed"), QStringLiteral("assets/icons/icon_compressed.svg")},
        {QStringLiteral("icon_doc"), QStringLiteral("assets/icons/icon_doc.svg")},
        {QStringLiteral("icon_file"), QStringLiteral("assets/icons/icon_file.svg")},
        {QStringLiteral("icon_pdf"), QStringLiteral("assets/icons/icon_pdf.svg")},
        {QStringLiteral("icon_ppt"), QStringLiteral("assets/icons/icon_ppt.svg")},
        {QStringLiteral("icon_sound"), QStringLiteral("assets/icons/icon_sound.svg")},
        {QStringLiteral("icon_media"), QStringLiteral("assets/icons/icon_media.svg")},
        {QStringLiteral("icon_xls"), QStringLiteral("assets/icons/icon_xls.svg")},
        {QStringLiteral("icon_upload"), QStringLiteral("assets/icons/icon_upload.svg")},
        {QStringLiteral("icon_download"), QStringLiteral("assets/icons/icon_download.svg")},
        {QStringLiteral("icon_stop"), QStringLiteral("assets/icons/icon_stop.svg")},
        {QStringLiteral("icon_play"), QStringLiteral("assets/icons/icon_play.svg")},
        {QStringLiteral("audio_incoming_play"), QStringLiteral("assets/icons/audio_incoming_play.svg")},
        {QStringLiteral("audio_incoming_pause"), QStringLiteral("assets/icons/audio_incoming_pause.svg")},
        {QStringLiteral("audio_outgoing_play"), QStringLiteral("assets/icons/audio_outgoing_play.svg")},
        {QStringLiteral("audio_outgoing_pause"), QStringLiteral("assets/icons/audio_outgoing_pause.svg")},
        {QStringLiteral("call_state_busy"), QStringLiteral("assets/icons/call_states/busy.svg")},
        {QStringLiteral("call_state_failed"), QStringLiteral("assets/icons/call_states/call_failed.svg")},
        {QStringLiteral("call_state_cancelled"), QStringLiteral("assets/icons/call_states/cancelled.svg")},
        {QStringLiteral("call_state_contact_unavailable"), QStringLiteral("assets/icons/call_states/contact_unavailable.svg")},
        {QStringLiteral("call_state_no_answer"), QStringLiteral("assets/icons/call_states/no_answer.svg")},
        {QStringLiteral("call_state_successful"), QStringLiteral("assets/icons/call_states/successful.svg")},
        {QStringLiteral("home_navbar_conversations"), QStringLiteral("assets/icons/home_navbar_conversations.svg")},
        {QStringLiteral("home_navbar_contacts"), QStringLiteral("assets/icons/home_navbar_contacts.svg")},
        {QStringLiteral("home_navbar_settings"), QStringLiteral("assets/icons/home_navbar_settings.svg")},
        {QStringLiteral("delivery_tick_delivered"), QStringLiteral("assets/icons/delivery_tick_delivered.svg")},
        {QStringLiteral("delivery_tick_sent"), QStringLiteral("assets/icons/delivery_tick_sent.svg")},
        {QStringLiteral("delivery_tick_pending"), QStringLiteral("assets/icons/delivery_tick_pending.svg")},
    };
    return entries;
}

QString SvgIcons::path(const QString& name)
{
    static const QHash<QString, QString> byName = [] {
        QHash<QString, QString> map;
        for (const auto& [iconName, iconPath] : table()) {
            map.insert(iconName, iconPath);
        }
        return map;
    }();
    return byName.value(name);
}

SvgIcons::Icon SvgIcons::get(const QString& name, double height, double width, std::optional<QColor> colorFilter)
{
    return Icon{name, path(name), width, height, colorFilter};
}

QUrl SvgIcons::assetUrl(const QString& path)
{
    if (path.isEmpty()) {
        return {};
    }
    return QUrl(QStringLiteral("qrc:/") + path);
}

QUrl SvgIcons::Icon::source() const
{
    return assetUrl(path);
}

} // namespace mervanta
