#include "app/mail/mail_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

using Extra = RouteDefinition::Extra;

void addMailRoutes(RouteTableBuilder& routes)
{
    routes.add({.path = "/mail", .branch = 3});
    for (const char* viewer : {"media/image", "media/video", "media/pdf"})
        routes.add({.path = viewer, .branch = 3, .parent = "/mail", .extra = Extra::requiredValue,
                    .extraType = "MediaViewerExtra", .onRootNavigator = true});
}

} // namespace mervanta
