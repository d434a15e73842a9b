#pragma once
// The Animator's internal calls that hand out script objects (its behaviours, its
// controller, its parameter records), and the calls of state machine behaviours'
// messages into their script classes.
struct StateMachineBehaviourCall;
enum BehaviourInvokeResult : int;

void RegisterAnimatorScriptBindings();
// The installed invoker: the message's method on the behaviour's class (or a base
// below StateMachineBehaviour), called when its parameters are the message's.
BehaviourInvokeResult InvokeStateMachineBehaviour(const StateMachineBehaviourCall& call);
