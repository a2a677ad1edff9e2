/*
 * Puts a D3D12-style factory and adapter list on top of Vulkan. CreateFactory makes one shared
 * Vulkan instance on first use, and the factory wraps each physical device in an adapter when it
 * is constructed. Callers pick an adapter by index or by power preference, then pass it to
 * CreateDevice, which checks the Vulkan version before building a device on it. The debug callback
 * is a global that is read while the instance is created, so EnableDebugLayer has to come before
 * the first successful CreateFactory for the validation layer to be loaded.
 */
#include <SDL.h>
#include <SDL_vulkan.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "standins/d3d12/internal/SwapChainImpl.h"
#include "standins/d3d12/internal/Vulkan.h"

namespace dx::vk
{
// Maps a Vulkan result onto the API's own codes. Vulkan errors are negative and its non-error
// statuses are zero or positive, so the default branch turns an unlisted error into kFail and a
// status such as VK_INCOMPLETE into kOk.
Result ToResult(VkResult result)
{
    switch (result)
    {
    case VK_SUCCESS:
        return kOk;
    case VK_ERROR_OUT_OF_HOST_MEMORY:
    case VK_ERROR_OUT_OF_DEVICE_MEMORY:
        return kOutOfMemory;
    case VK_ERROR_DEVICE_LOST:
        return kDeviceRemoved;
    case VK_ERROR_FEATURE_NOT_PRESENT:
    case VK_ERROR_EXTENSION_NOT_PRESENT:
    case VK_ERROR_FORMAT_NOT_SUPPORTED:
    case VK_ERROR_INCOMPATIBLE_DRIVER:
        return kUnsupported;
    default:
        return result < 0 ? kFail : kOk;
    }
}

namespace
{
constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";
// Doubles as the debug switch: a non-null value makes Instance::Create load the validation layer
// and install the messenger.
DebugMessageCallback s_DebugCallback = nullptr;

// Uses the usual Vulkan two-call pattern: the first call only yields the count, the second fills
// the array sized from it. With no layers the array is empty and the answer is false.
bool IsLayerInstalled(const char* pName)
{
    uint32_t count = 0;
    vkEnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> layers(count);
    vkEnumerateInstanceLayerProperties(&count, layers.data());
    return std::any_of(layers.begin(), layers.end(),
                       [pName](const VkLayerProperties& layer) { return std::strcmp(layer.layerName, pName) == 0; });
}

VKAPI_ATTR VkBool32 VKAPI_CALL ForwardDebugMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                   VkDebugUtilsMessageTypeFlagsEXT,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* pData, void*)
{
    if (s_DebugCallback && pData && pData->pMessage)
        s_DebugCallback(severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT ? DebugMessageSeverity::Error
                                                                                   : DebugMessageSeverity::Warning,
                        pData->pMessage);
    // VK_FALSE tells the layer to let the Vulkan call that caused the message go ahead; VK_TRUE
    // would abort it.
    return VK_FALSE;
}

// One description serves two purposes in Instance::Create: it is chained to the instance creation
// and then used again to create the lasting messenger.
VkDebugUtilsMessengerCreateInfoEXT MessengerInfo()
{
    VkDebugUtilsMessengerCreateInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    info.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    // Performance advice is left out: every texture lives in the general layout by design, which the
    // layer reports as slow on every copy.
    info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
    info.pfnUserCallback = ForwardDebugMessage;
    return info;
}
} // namespace

// Keeps only the wanted surface extensions that the loader reports, since asking for an absent one
// would make vkCreateInstance fail. On failure *ppInstance is left as it was, which lets
// CreateFactory try again on a later call.
Result Instance::Create(Instance** ppInstance)
{
    uint32_t count = 0;
    vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> available(count);
    vkEnumerateInstanceExtensionProperties(nullptr, &count, available.data());
    // Every window-system surface the loader offers, so that any SDL window can be presented to.
    static const char* const kWanted[] = {"VK_KHR_surface", "VK_KHR_xlib_surface", "VK_KHR_xcb_surface",
                                          "VK_KHR_wayland_surface"};
    std::vector<const char*> extensions;
    for (const char* pWanted : kWanted)
        for (const VkExtensionProperties& property : available)
            if (std::strcmp(property.extensionName, pWanted) == 0)
                extensions.push_back(pWanted);
    const bool bDebug = s_DebugCallback != nullptr;
    if (bDebug)
        extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);

    VkApplicationInfo application{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    application.pApplicationName = "Kestamor";
    application.pEngineName = "Kestamor";
    application.apiVersion = VK_API_VERSION_1_3;
    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pApplicationInfo = &application;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    // Chained to the creation too, so that messages about creating the instance itself are reported.
    const VkDebugUtilsMessengerCreateInfoEXT messengerInfo = MessengerInfo();
    if (bDebug)
    {
        info.enabledLayerCount = 1;
        info.ppEnabledLayerNames = &kValidationLayer;
        // Only the address is stored, so messengerInfo has to stay alive until vkCreateInstance
        // returns.
        info.pNext = &messengerInfo;
    }
    VkInstance instance = VK_NULL_HANDLE;
    const VkResult result = vkCreateInstance(&info, nullptr, &instance);
    if (result != VK_SUCCESS)
        return ToResult(result);
    Instance* pInstance = new Instance();
    pInstance->m_Instance = instance;
    if (bDebug)
    {
        // Extension functions are not exported by the loader as ordinary symbols, so the entry
        // point is looked up at run time. Without it the instance still works, only with no
        // lasting messenger.
        auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance, "vkCreateDebugUtilsMessengerEXT"));
        if (create)
            create(instance, &messengerInfo, nullptr, &pInstance->m_Messenger);
    }
    *ppInstance = pInstance;
    return kOk;
}

Instance::~Instance()
{
    // The messenger is a child of the instance, so it has to go before vkDestroyInstance.
    if (m_Messenger)
    {
        auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(m_Instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroy)
            destroy(m_Instance, m_Messenger, nullptr);
    }
    if (m_Instance)
        vkDestroyInstance(m_Instance, nullptr);
}

namespace
{
// Describes one physical device. The description and the budget are read once in the constructor,
// so later queries need no Vulkan call.
class AdapterImpl final : public Adapter
{
public:
    AdapterImpl(Instance* pInstance, VkPhysicalDevice physical) : m_pInstance(pInstance), m_Physical(physical)
    {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(physical, &properties);
        const std::string name = properties.deviceName;
        m_Desc.m_sDescription.assign(name.begin(), name.end());
        m_Desc.m_uiVendorId = properties.vendorID;
        m_Desc.m_uiDeviceId = properties.deviceID;
        m_Desc.m_uiFlags = properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU ? static_cast<uint32_t>(kAdapterFlagSoftware) : 0u;
        m_uiApiVersion = properties.apiVersion;
        m_Type = properties.deviceType;
        VkPhysicalDeviceMemoryProperties memory;
        vkGetPhysicalDeviceMemoryProperties(physical, &memory);
        // The budget is the sum of all device-local heaps. A card with an 8192 MiB and a 256 MiB
        // device-local heap and a 16384 MiB system heap reports 8448 MiB.
        for (uint32_t index = 0; index < memory.memoryHeapCount; ++index)
            if (memory.memoryHeaps[index].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT)
                m_uiBudget += memory.memoryHeaps[index].size;
    }
    const AdapterDesc& GetDesc() const override { return m_Desc; }
    Result QueryVideoMemoryInfo(uint32_t uiNodeIndex, VideoMemoryInfo* pInfo) const override
    {
        // Node 0 is the only one accepted, as each adapter stands for a single physical device.
        if (uiNodeIndex != 0 || !pInfo)
            return kInvalidArg;
        pInfo->m_uiBudget = m_uiBudget;
        pInfo->m_uiCurrentUsage = m_pUsage->load();
        return kOk;
    }

    Ref<Instance> m_pInstance;
    VkPhysicalDevice m_Physical;
    AdapterDesc m_Desc;
    uint32_t m_uiApiVersion = 0;
    VkPhysicalDeviceType m_Type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
    uint64_t m_uiBudget = 0;
    // Shared with the device through DeviceImpl::Create. QueryVideoMemoryInfo reads it as the
    // current usage, and being atomic it can be read while another thread changes it.
    std::shared_ptr<std::atomic<uint64_t>> m_pUsage = std::make_shared<std::atomic<uint64_t>>(0);
};

// Lower ranks come first. Only discrete and integrated GPUs swap places with the preference;
// virtual GPUs, unknown types and CPU devices follow in that order either way.
int PreferenceRank(VkPhysicalDeviceType type, GpuPreference preference)
{
    const bool bLowPower = preference == GpuPreference::MinimumPower;
    switch (type)
    {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
        return bLowPower ? 1 : 0;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
        return bLowPower ? 0 : 1;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
        return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU:
        return 4;
    default:
        return 3;
    }
}

class FactoryImpl final : public Factory
{
public:
    explicit FactoryImpl(Instance* pInstance) : m_pInstance(pInstance)
    {
        uint32_t count = 0;
        vkEnumeratePhysicalDevices(pInstance->Get(), &count, nullptr);
        std::vector<VkPhysicalDevice> devices(count);
        vkEnumeratePhysicalDevices(pInstance->Get(), &count, devices.data());
        for (VkPhysicalDevice device : devices)
        {
            Ref<AdapterImpl> pAdapter;
            // Attach takes over the reference the new object starts with, so no extra one is
            // added.
            pAdapter.Attach(new AdapterImpl(pInstance, device));
            m_vAdapters.push_back(pAdapter);
        }
    }

    Result EnumAdapterByGpuPreference(uint32_t uiIndex, GpuPreference preference, Adapter** ppAdapter) override
    {
        // Sorts a copy, so the order seen by EnumAdapters stays as Vulkan reported it. The sort is
        // stable, which keeps equal ranks in that order and gives the same answer for an index on
        // every call. With a discrete GPU listed before an integrated one, MinimumPower ranks them
        // 1 and 0, so index 0 yields the integrated one.
        std::vector<Ref<AdapterImpl>> ordered = m_vAdapters;
        std::stable_sort(ordered.begin(), ordered.end(), [preference](const auto& a, const auto& b) {
            return PreferenceRank(a->m_Type, preference) < PreferenceRank(b->m_Type, preference);
        });
        return Hand(ordered, uiIndex, ppAdapter);
    }
    Result EnumAdapters(uint32_t uiIndex, Adapter** ppAdapter) override { return Hand(m_vAdapters, uiIndex, ppAdapter); }
    Result EnumWarpAdapter(Adapter** ppAdapter) override
    {
        // Returns the first adapter flagged as software, meaning a Vulkan device of CPU type.
        // kNotFound is the normal answer on a machine without one.
        for (const Ref<AdapterImpl>& pAdapter : m_vAdapters)
            if (pAdapter->m_Desc.m_uiFlags & kAdapterFlagSoftware)
            {
                pAdapter->AddRef();
                *ppAdapter = pAdapter.Get();
                return kOk;
            }
        return kNotFound;
    }
    Result CheckFeatureSupport(Feature feature, void* pData, uint32_t uiBytes) override
    {
        // The answer is a 32-bit boolean, hence the exact size of 4 bytes.
        if (feature != Feature::PresentAllowTearing || !pData || uiBytes != 4)
            return kInvalidArg;
        // Presenting without vertical sync is always possible: the swap chain picks an immediate or
        // mailbox mode where the surface has one.
        const int32_t bSupported = 1;
        std::memcpy(pData, &bSupported, 4);
        return kOk;
    }
    Result CreateSwapChainForWindow(CommandQueue* pQueue, void* pWindow, const SwapChainDesc& desc,
                                    const SwapChainFullscreenDesc*, SwapChain** ppSwapChain) override
    {
        // The fullscreen description is not read; the swap chain depends on the queue, the window
        // and desc alone.
        return CreateSwapChain(pQueue, pWindow, desc, ppSwapChain);
    }
    Result MakeWindowAssociation(void*, uint32_t) override { return kOk; }

private:
    // Shared end of both index-based enumerations. The caller receives a reference of its own, and
    // an index past the end gives kNotFound, which is how a loop counting up from 0 knows to stop.
    static Result Hand(const std::vector<Ref<AdapterImpl>>& adapters, uint32_t uiIndex, Adapter** ppAdapter)
    {
        if (!ppAdapter)
            return kInvalidArg;
        if (uiIndex >= adapters.size())
            return kNotFound;
        adapters[uiIndex]->AddRef();
        *ppAdapter = adapters[uiIndex].Get();
        return kOk;
    }

    Ref<Instance> m_pInstance;
    std::vector<Ref<AdapterImpl>> m_vAdapters;
};
} // namespace

Result CreateDeviceFromAdapter(Adapter* pAdapter, FeatureLevel, Device** ppDevice)
{
    // The cast yields null both for a null adapter and for one of another class, so one check
    // covers both.
    AdapterImpl* pImpl = dynamic_cast<AdapterImpl*>(pAdapter);
    if (!pImpl)
        return kInvalidArg;
    // Requires Vulkan 1.3, the version the instance asks for and the one that made dynamic
    // rendering core. A 1.2 device is refused, while 1.3 passes on its minor number.
    if (VK_API_VERSION_MINOR(pImpl->m_uiApiVersion) < 3 && VK_API_VERSION_MAJOR(pImpl->m_uiApiVersion) <= 1)
        return kUnsupported;
    // Comes after the adapter and version checks, so a caller can pass null to ask whether the
    // adapter qualifies without creating a device.
    if (!ppDevice)
        return kFalse;
    DeviceImpl* pDevice = nullptr;
    const Result result = DeviceImpl::Create(pImpl->m_pInstance.Get(), pImpl->m_Physical, pImpl->m_pUsage, &pDevice);
    if (Failed(result))
        return result;
    *ppDevice = pDevice;
    return kOk;
}
} // namespace dx::vk

namespace dx
{
// Returns false and leaves any earlier callback in place when the callback is null or the layer is
// not installed, so instance creation is never asked for a layer that is absent.
bool EnableDebugLayer(DebugMessageCallback callback)
{
    if (!callback || !vk::IsLayerInstalled(vk::kValidationLayer))
        return false;
    vk::s_DebugCallback = callback;
    return true;
}

Result CreateFactory(uint32_t, Factory** ppFactory)
{
    if (!ppFactory)
        return kInvalidArg;
    // One instance for the process: devices and windows of every factory can be mixed.
    static std::mutex s_Mutex;
    // Guarded by s_Mutex and not released here, so the instance outlives the factories built on
    // it. It stays null after a failed creation, and the next call tries again.
    static vk::Instance* s_pInstance = nullptr;
    std::lock_guard lock(s_Mutex);
    if (!s_pInstance)
    {
        const Result result = vk::Instance::Create(&s_pInstance);
        if (Failed(result))
            return result;
    }
    *ppFactory = new vk::FactoryImpl(s_pInstance);
    return kOk;
}

Result CreateDevice(Adapter* pAdapter, FeatureLevel minimumLevel, Device** ppDevice)
{
    return vk::CreateDeviceFromAdapter(pAdapter, minimumLevel, ppDevice);
}

// Reports the drawable size in pixels, which can be larger than the window size on a high-DPI
// display. A null window gives 0 by 0, and negative sizes are clamped to 0 before the unsigned
// cast.
void GetWindowClientSize(void* pWindow, uint32_t& uiWidth, uint32_t& uiHeight)
{
    uiWidth = 0;
    uiHeight = 0;
    if (!pWindow)
        return;
    int width = 0;
    int height = 0;
    SDL_Vulkan_GetDrawableSize(static_cast<SDL_Window*>(pWindow), &width, &height);
    uiWidth = static_cast<uint32_t>(std::max(width, 0));
    uiHeight = static_cast<uint32_t>(std::max(height, 0));
}
} // namespace dx
