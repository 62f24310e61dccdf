#pragma once
// Sending on the game's message bus and subscribing a test's receiver to it.
#include "Message.h"
#include "PostMaster.h"
#include "Subscriber.h"

#include <utility>
#include <vector>

namespace TestBus
{
    // One message of aType carrying the given fields, delivered before this returns.
    inline void Send(MessageType aType, float aValue = 0.0f, const char* aText = nullptr, Kiln::Vector3<float> aPosition = {})
    {
        Message message;
        message.type = aType;
        message.value = aValue;
        message.text = aText;
        message.position = aPosition;
        PostMaster::GetInstance().SendMessage(message);
    }

    // The message types aFirst..aLast.
    inline std::vector<MessageType> Types(int aFirst, int aLast)
    {
        std::vector<MessageType> types;
        for (int type = aFirst; type <= aLast; ++type)
            types.push_back(static_cast<MessageType>(type));
        return types;
    }

    // Keeps aReceiver subscribed to the types while it lives. Declared as the receiver's
    // last member, it unsubscribes before anything Receive uses is destroyed.
    class Subscription
    {
    public:
        Subscription(Subscriber* aReceiver, std::vector<MessageType> someTypes) : myReceiver(aReceiver), myTypes(std::move(someTypes))
        {
            for (MessageType type : myTypes)
                PostMaster::GetInstance().Subscribe(type, myReceiver);
        }
        ~Subscription()
        {
            for (MessageType type : myTypes)
                PostMaster::GetInstance().Unsubscribe(type, myReceiver);
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

    private:
        Subscriber* myReceiver;
        std::vector<MessageType> myTypes;
    };
}
