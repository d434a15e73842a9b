#pragma once
// The network sample's cube: on the server it moves from `from` to `to` over
// `seconds` of real time once a joined player has said with the remote call "Ready"
// that its frames run (its network view sends the moves), then destroys the object "Marker" on every peer and tells the other
// players with the remote call "Arrived" (buffered, so a later player hears it too; its way, from and to, is an array argument). On a client it logs each position that
// arrives, the marker's coming and going, the connection and the call's arguments, and quits `quitAfter` seconds after the call.
// With a master server address set and a `gameType`, the server registers itself there at its start (no automatic updates)
// and the client, once connected, asks for the hosts of that type and logs each; it quits only after that answer came.
// With a connection tester address set, the server tests whether its port is reached and the client its address
// translation, and each logs the answer (the client quits only after its answer).
// With a proxy in use, the server logs the proxy's answer ("OnServerInitialized": -2 a relay port, -1 none).
// When the moves start the server also network-instantiates the prefab at the resource path `crate` at `crateAt`, so every
// peer, a later one too, gets a clone with the same view ID; a client logs the clone's arrival.
#include <string>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Network.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class NetworkSample : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Vector3 from{-2.0f, 0.0f, 0.0f};
    OrvanEngine::Vector3 to{1.5f, 0.5f, 0.0f};
    float seconds = 1.5f;
    float quitAfter = 1.0f;
    std::string crate = "Prefabs/NetworkCrate";
    OrvanEngine::Vector3 crateAt{-2.0f, 1.5f, 0.0f};
    OrvanEngine::Ref<OrvanEngine::String> gameType;

    void Update();
    void OnPlayerConnected(OrvanEngine::NetworkPlayer player);
    void OnConnectedToServer();
    // Logs the error and quits: a client with no server has nothing to show.
    void OnFailedToConnect(OrvanEngine::NetworkConnectionError error);
    void OnServerInitialized(OrvanEngine::NetworkPlayer player);
    void OnMasterServerEvent(OrvanEngine::MasterServerEvent event);
    // On the server: a client runs its frames, so the moves can start.
    void Ready();
    void Arrived(int32_t frames, float seconds, OrvanEngine::Ref<OrvanEngine::String> text, OrvanEngine::Vector3 at,
                 OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Vector3>> way, OrvanEngine::NetworkMessageInfo info);

    // "NetworkSample: the cube is at (x, y, z)"
    static std::string PositionText(const OrvanEngine::Vector3& at);

private:
    void TestConnection();
    float m_Started = -1.0f;
    bool m_Announced = false;
    int32_t m_Steps = 0;
    float m_ArrivedAt = -1.0f;
    OrvanEngine::Vector3 m_Last{0.0f, 0.0f, 0.0f};
    bool m_Seen = false;
    bool m_MarkerSeen = false;
    bool m_CrateSeen = false;
    bool m_PlayerReady = false;   // server: a client said "Ready"
    int32_t m_ClientFrames = 0;   // client: frames run since it joined
    bool m_Registering = false;   // server: asked the master server
    bool m_ListAsked = false;     // client: waits for the master server's hosts
    bool m_ListReceived = false;
    bool m_TestAnswered = false;   // the connection test's answer came (or no tester was given)
};
// The network-instantiated crate: says who made it and under which view ID.
class NetworkCrate : public OrvanEngine::MonoBehaviour
{
public:
    void OnNetworkInstantiate(OrvanEngine::NetworkMessageInfo info);
};
} // namespace Game
