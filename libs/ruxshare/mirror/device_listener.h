#pragma once

#include "core/os/simple_thread.h"
#include "ruxshare/common/gdi.h"
#include "ruxshare/mirror/mirror_session.h"

namespace vantu::rux {

// Serves mirroring devices, one at a time, on a thread of its own that ends with the listener.
class CDeviceListener final : CMirrorSession::IListener
{
public:
    // Called on the listener's thread.
    class IOwner : public CMirrorSession::IListener
    {
    public:
        virtual std::optional<std::string> PairingCode() const = 0;
        virtual void OnWrongCode() = 0;
        // Follows OnPaired. A session that is still Paired lost its connection.
        virtual void OnSessionEnded(CMirrorSession::State state) = 0;

    protected:
        ~IOwner() = default;
    };

    // A port or a pipe.
    class CEndpoint;

    explicit CDeviceListener(IOwner& owner);
    ~CDeviceListener();

    // Gives "host:port"; the system chooses the port.
    std::optional<std::string> ListenOnNetwork();
    [[nodiscard]] bool ListenOnPipe(const wchar_t* szName);

private:
    [[nodiscard]] bool Start(std::unique_ptr<CEndpoint> pEndpoint);
    void Run();
    void Serve(HANDLE hConnection);

    void OnPaired(uint32_t ulDeviceType) override;
    void OnPicture(PicturePtr pPicture) override { m_owner.OnPicture(std::move(pPicture)); }

    IOwner& m_owner;
    const KernelHandle m_hStop = NewEvent(true);
    std::unique_ptr<CEndpoint> m_pEndpoint;
    bool m_bPaired = false; // The thread's.
    CSimpleThread m_thread;
};

} // namespace vantu::rux
