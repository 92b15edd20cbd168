#pragma once

namespace localcore {

class Call;
class FunctionTable;

// Devices and surfaces of calls: 25 AudioDevice.id, 26 AudioDevice.kind,
// 27 AudioDevice.name, 127 VideoDevice.id, 128 VideoDevice.name,
// 113 RenderWidget.size (live), 114 RenderWidget.textureId and
// 214 Messaging.videoCallView (a new surface now and at every new call).
class DeviceFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void audioId(Call& call);
    static void audioKind(Call& call);
    static void audioName(Call& call);
    static void videoId(Call& call);
    static void videoName(Call& call);
    static void surfaceSize(Call& call);
    static void textureId(Call& call);
    static void videoCallView(Call& call);
};

} // namespace localcore
