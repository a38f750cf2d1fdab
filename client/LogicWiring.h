#pragma once
// Connects the game model's services to what the client has: until the chat window exists, every
// text meant for it goes to the debug output.

void wireLogicServices();
