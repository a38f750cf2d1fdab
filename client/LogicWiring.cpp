#include "client/LogicWiring.h"

#include "client/ChatWiring.h"
#include "logic/LogicServices.h"

void wireLogicServices() {
    LogicServices services;
    services.chatOutput = showGameText;
    setLogicServices(services);
}
