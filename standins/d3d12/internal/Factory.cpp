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

    VkApplicationInfo application{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    application.pApplicationName = "Kestamor";
    application.pEngineName = "Kestamor";
    application.apiVersion = VK_API_VERSION_1_3;
    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pApplicationInfo = &application;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    VkInstance instance = VK_NULL_HANDLE;
    const VkResult result = vkCreateInstance(&info, nullptr, &instance);
    if (result != VK_SUCCESS)
        return ToResult(result);
    Instance* pInstance = new Instance();
    pInstance->m_Instance = instance;
    *ppInstance = pInstance;
    return kOk;
}

Instance::~Instance()
{
    if (m_Instance)
        vkDestroyInstance(m_Instance, nullptr);
}

namespace
{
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
    }
    const AdapterDesc& GetDesc() const override { return m_Desc; }

    Ref<Instance> m_pInstance;
    VkPhysicalDevice m_Physical;
    AdapterDesc m_Desc;
    uint32_t m_uiApiVersion = 0;
    VkPhysicalDeviceType m_Type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
};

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
            pAdapter.Attach(new AdapterImpl(pInstance, device));
            m_vAdapters.push_back(pAdapter);
        }
    }

    Result EnumAdapterByGpuPreference(uint32_t uiIndex, GpuPreference preference, Adapter** ppAdapter) override
    {
        std::vector<Ref<AdapterImpl>> ordered = m_vAdapters;
        std::stable_sort(ordered.begin(), ordered.end(), [preference](const auto& a, const auto& b) {
            return PreferenceRank(a->m_Type, preference) < PreferenceRank(b->m_Type, preference);
        });
        return Hand(ordered, uiIndex, ppAdapter);
    }
    Result EnumAdapters(uint32_t uiIndex, Adapter** ppAdapter) override { return Hand(m_vAdapters, uiIndex, ppAdapter); }
    Result EnumWarpAdapter(Adapter** ppAdapter) override
    {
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
        return CreateSwapChain(pQueue, pWindow, desc, ppSwapChain);
    }
    Result MakeWindowAssociation(void*, uint32_t) override { return kOk; }

private:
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
    AdapterImpl* pImpl = dynamic_cast<AdapterImpl*>(pAdapter);
    if (!pImpl)
        return kInvalidArg;
    if (VK_API_VERSION_MINOR(pImpl->m_uiApiVersion) < 3 && VK_API_VERSION_MAJOR(pImpl->m_uiApiVersion) <= 1)
        return kUnsupported;
    if (!ppDevice)
        return kFalse;
    DeviceImpl* pDevice = nullptr;
    const Result result = DeviceImpl::Create(pImpl->m_pInstance.Get(), pImpl->m_Physical, &pDevice);
    if (Failed(result))
        return result;
    *ppDevice = pDevice;
    return kOk;
}
} // namespace dx::vk

namespace dx
{
Result CreateFactory(uint32_t, Factory** ppFactory)
{
    if (!ppFactory)
        return kInvalidArg;
    // One instance for the process: devices and windows of every factory can be mixed.
    static std::mutex s_Mutex;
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
