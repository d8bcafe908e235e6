#include "link/WindowsPortEvents.h"

#include <windows.h>
#include <dbt.h>

namespace tv {

namespace {

// The serial port device interface class (GUID_DEVINTERFACE_COMPORT): USB adapters and built-in
// ports alike register it.
constexpr GUID SerialPortInterface = {
    0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

constexpr wchar_t WindowClass[] = L"TarnivolatorPortEvents";

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DEVICECHANGE &&
        (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
        const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
        auto* events =
            reinterpret_cast<WindowsPortEvents*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (events && header && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE)
            events->Announce();
        return TRUE;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterWindowClass(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = WindowClass;
    return ::RegisterClassExW(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

WindowsPortEvents::WindowsPortEvents(QObject* parent) : PortEvents(parent)
{
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    if (!RegisterWindowClass(instance))
        return;
    HWND window = ::CreateWindowExW(0, WindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    instance, nullptr);
    if (!window)
        return;
    window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = SerialPortInterface;
    notification_ = ::RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

WindowsPortEvents::~WindowsPortEvents()
{
    if (notification_)
        ::UnregisterDeviceNotification(static_cast<HDEVNOTIFY>(notification_));
    if (window_) {
        ::SetWindowLongPtrW(static_cast<HWND>(window_), GWLP_USERDATA, 0);
        ::DestroyWindow(static_cast<HWND>(window_));
    }
}

}  // namespace tv
