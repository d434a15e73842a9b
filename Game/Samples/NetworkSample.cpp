/*
 * Runs one component on both ends of a network session, with Update choosing the server or the
 * client path each frame. Remote calls and engine callbacks mostly log or set members, and Update
 * polls those members to decide what comes next. A client sends Ready, the server then moves the
 * cube and sends Arrived at the end, and that call starts the client's countdown to quitting.
 * One-shot steps are guarded by flags that nothing here resets, so an instance plays the sequence
 * once.
 */
#include "Game/Samples/NetworkSample.h"

#include <algorithm>
#include <cstdio>

#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
using namespace OrvanEngine;

namespace
{
// Frames a client runs after joining before it asks for the moves.
constexpr int32_t kReadyAfterFrames = 5;

// The sample talks to a master server only when one was given.
bool HasMasterServer(const Ref<String>& gameType) { return !ToUTF8(gameType).empty() && ToUTF8(MasterServer::get_ipAddress()) != "0.0.0.0"; }
} // namespace

std::string NetworkSample::PositionText(const Vector3& at) { return "NetworkSample: the cube is at " + at.ToString(); }

// Polled from Update while this peer is a server or a client. An undetermined answer leaves the
// flag clear, so the next frame asks again.
void NetworkSample::TestConnection()
{
    if (m_TestAnswered)
        return;
    if (ToUTF8(Network::get_connectionTesterIP()) == "0.0.0.0")
    {
        m_TestAnswered = true;
        return;
    }
    const bool server = Network::get_isServer();
    const ConnectionTesterStatus status = server ? Network::TestConnection() : Network::TestConnectionNAT();
    if (status == ConnectionTesterStatus::Undetermined)
        return;
    m_TestAnswered = true;
    Debug::Log(std::string("NetworkSample: the ") + (server ? "port" : "NAT") + " test answers " + std::to_string(int32_t(status)));
}

void NetworkSample::Update()
{
    // Real time ignores the game's time scale, so the move and the quit delay keep their length in
    // seconds when the game is slowed or paused.
    const float now = Time::get_realtimeSinceStartup();
    if (Network::get_isServer() || Network::get_isClient())
        TestConnection();
    if (Network::get_isServer())
    {
        if (!m_Registering && HasMasterServer(gameType))
        {
            // Set before the request, so later frames do not register the host again while the
            // answer is pending.
            m_Registering = true;
            MasterServer::set_updateRate(0);
            Debug::Log("NetworkSample: registering with the master server");
            MasterServer::RegisterHost(gameType, String::New("Network sample"), String::New("a cube and a crate"));
        }
        // A client's first frames after it joins may stall (its start-up): the moves wait for
        // its word, or it would see them all at once.
        if (m_Announced || Network::get_connections() == 0 || !m_PlayerReady)
            return;
        // Negative means the move has not begun. The start time is taken on the first frame that
        // passes the checks above.
        if (m_Started < 0)
        {
            m_Started = now;
            Debug::Log("NetworkSample: a player joined; the cube starts moving");
            const Ref<GameObject> prefab = Resources::Load<GameObject>(crate);
            // A prefab that does not load short-circuits to false; the cube still moves and the
            // log says no.
            const bool made = prefab && Network::Instantiate(prefab, crateAt, Quaternion::get_identity(), 0);
            Debug::Log(std::string("NetworkSample: the crate is network-instantiated: ") + (made ? "yes" : "no"));
        }
        ++m_Steps;
        // With seconds at 1.5, a frame 0.75 s after the start gives t = 0.5, and the default path
        // puts the cube at (-0.25, 0.25, 0). The cap at 1 makes a late frame end at `to` instead
        // of overshooting it, and a zero or negative duration goes there at once.
        const float t = seconds > 0 ? std::min((now - m_Started) / seconds, 1.0f) : 1.0f;
        get_transform()->set_position(from + (to - from) * t);
        if (t < 1.0f)
            return;
        // From the next frame on, the m_Announced check above returns first, so the destroy and
        // the remote call below happen once.
        m_Announced = true;
        Debug::Log(PositionText(get_transform()->get_position()) + " and stops after " + std::to_string(m_Steps) + " frames");
        // The marker goes on every peer with the server's networked destroy.
        if (Ref<GameObject> marker = GameObject::Find(std::string_view("Marker")))
            if (auto* markerView = dynamic_cast<NetworkView*>(marker->GetComponent("NetworkView").Get()))
                Debug::Log(std::string("NetworkSample: the marker is destroyed on every peer: ") + (Network::Destroy(markerView->get_viewID()) ? "yes" : "no"));
        auto* view = dynamic_cast<NetworkView*>(get_gameObject()->GetComponent("NetworkView").Get());
        if (view)
        {
            Ref<Array<Vector3>> way = New<Array<Vector3>>(2);
            (*way)[0] = from;
            (*way)[1] = to;
            // These values must keep the order and types of Arrived's parameters: steps, seconds,
            // text, position, way. Its last parameter, the message info, is not passed here.
            view->RPC(String::New("Arrived"), RPCMode::OthersBuffered,
                      {BoxValue<int32_t>(m_Steps), BoxValue<float>(seconds), String::New("done"), BoxValue<Vector3>(to), way});
        }
        return;
    }
    if (!Network::get_isClient())
        return;
    // Testing for equality sends Ready on a single frame, the fifth on which this peer is a
    // client.
    if (++m_ClientFrames == kReadyAfterFrames)
        if (auto* view = dynamic_cast<NetworkView*>(get_gameObject()->GetComponent("NetworkView").Get()))
            view->RPC(String::New("Ready"), RPCMode::Server);
    const bool marker = GameObject::Find(std::string_view("Marker")).Get() != nullptr;
    // Logs changes only. m_MarkerSeen starts false, so a marker that is absent from the start logs
    // nothing until it has appeared.
    if (marker != m_MarkerSeen)
    {
        m_MarkerSeen = marker;
        Debug::Log(marker ? "NetworkSample: the marker is here" : "NetworkSample: the marker is gone");
    }
    if (!m_CrateSeen)
        if (Ref<GameObject> clone = GameObject::Find(std::string_view("NetworkCrate(Clone)")))
        {
            m_CrateSeen = true;
            Debug::Log("NetworkSample: the crate is here at " + clone->get_transform()->get_position().ToString());
        }
    const Vector3 at = get_transform()->get_position();
    // m_Seen lets the first position through even when it equals the zero vector m_Last starts
    // with.
    if (!m_Seen || !(at == m_Last))
    {
        m_Seen = true;
        m_Last = at;
        Debug::Log(PositionText(at));
    }
    // An arrival at 10.0 s with quitAfter 1.0 quits on the first frame from 11.0 s on, or later if
    // a requested host list or the connection test is still open.
    if (m_ArrivedAt >= 0 && now - m_ArrivedAt >= quitAfter && (!m_ListAsked || m_ListReceived) && m_TestAnswered)
    {
        Debug::Log("NetworkSample: quitting");
        // Back to the value for not arrived, so frames that still run after Quit do not ask again.
        m_ArrivedAt = -1.0f;
        Application::Quit();
    }
}

// Reached by name through the client's remote call. It just raises the flag; the next Update on
// the server acts on it.
void NetworkSample::Ready() { m_PlayerReady = true; }

void NetworkSample::OnPlayerConnected(NetworkPlayer player) { Debug::Log("NetworkSample: player " + std::to_string(player.index) + " connected"); }

void NetworkSample::OnServerInitialized(NetworkPlayer player)
{
    Debug::Log("NetworkSample: the proxy answered " + std::to_string(player.index) +
               (player.index == -2 ? ", relaying for us at " + ToUTF8(Network::get_proxyIP()) : ", no relay"));
}

void NetworkSample::OnConnectedToServer()
{
    Debug::Log(std::string("NetworkSample: connected to the server") + (Network::get_useProxy() ? " through the proxy" : "") +
               (Network::get_useNat() ? " by NAT punch-through via " + ToUTF8(Network::get_natFacilitatorIP()) + ":" +
                                            std::to_string(Network::get_natFacilitatorPort())
                                      : ""));
    if (!HasMasterServer(gameType))
        return;
    // Set only when a list is requested, so a client without a master server does not wait for one
    // before quitting.
    m_ListAsked = true;
    MasterServer::RequestHostList(gameType);
}

void NetworkSample::OnFailedToConnect(NetworkConnectionError error)
{
    Debug::Log("NetworkSample: failed to connect, error " + std::to_string(int32_t(error)));
    Application::Quit();
}

// Serves both roles: the server hears about its registration, the client about its host list. Only
// a host list gets to the last line and sets m_ListReceived.
void NetworkSample::OnMasterServerEvent(MasterServerEvent event)
{
    if (event == MasterServerEvent::RegistrationSucceeded)
    {
        Debug::Log("NetworkSample: registered with the master server");
        return;
    }
    if (event != MasterServerEvent::HostListReceived)
    {
        Debug::Log("NetworkSample: the master server answered " + std::to_string(int32_t(event)));
        return;
    }
    const Ref<Array<Ref<HostData>>> hosts = MasterServer::PollHostList();
    // A null list counts as zero hosts and still ends the client's wait.
    const int32_t n = hosts ? hosts->Length() : 0;
    Debug::Log("NetworkSample: the master server lists " + std::to_string(n) + (n == 1 ? " host" : " hosts"));
    for (int32_t i = 0; i < n; ++i)
    {
        const Ref<HostData>& h = (*hosts)[i];
        std::string ip;
        const Ref<Array<Ref<String>>> addresses = h->get_ip();
        for (int32_t k = 0; addresses && k < addresses->Length(); ++k)
            ip += (k ? "," : "") + ToUTF8((*addresses)[k]);
        Debug::Log("NetworkSample: host \"" + ToUTF8(h->get_gameName()) + "\" (" + ToUTF8(h->get_comment()) + ") at " + ip + ":" +
                   std::to_string(h->get_port()) + ", " + std::to_string(h->get_connectedPlayers()) + " of " + std::to_string(h->get_playerLimit()) +
                   " players");
    }
    m_ListReceived = true;
}

// `speed` carries the server's `seconds`, so 1.5 is logged as 1.50. A null `way` logs no points.
void NetworkSample::Arrived(int32_t steps, float speed, Ref<String> text, Vector3 at, Ref<Array<Vector3>> way, NetworkMessageInfo info)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", double(speed));
    std::string points;
    for (int32_t i = 0; way && i < way->Length(); ++i)
        points += (i ? " -> " : "") + (*way)[i].ToString();
    Debug::Log("NetworkSample: Arrived " + std::to_string(steps) + " " + seconds + " " + ToUTF8(text) + " " + at.ToString() + " from player " +
               std::to_string(info.get_sender().index) + " by the way " + points);
    // A non-negative time is what Update's quit check looks for, so the countdown starts here.
    m_ArrivedAt = Time::get_realtimeSinceStartup();
}
// The logged ID stays "none" when the clone has no network view, because the cast then gives null.
void NetworkCrate::OnNetworkInstantiate(NetworkMessageInfo info)
{
    std::string id = "none";
    if (auto* view = dynamic_cast<NetworkView*>(get_gameObject()->GetComponent("NetworkView").Get()))
        id = view->get_viewID().ToString();
    Debug::Log("NetworkCrate: network-instantiated by player " + std::to_string(info.get_sender().index) + " as " + id);
}
} // namespace Game
