/*
 * Lets headers name core types in pointers, references and signatures without including their
 * definitions; creating an object or using its members still needs the complete type.
 */
#pragma once
// Forward declarations of the everyday engine core types.

namespace engine {

class Entity;
class World;
class App;
class Plugin;
class Commands;
class EntityCommands;
class ChildSpawner;
class SystemContext;
class Schedule;
class SystemConfig;
class Condition;
class Timer;
// Keep struct or class as in the definition; some compilers warn on a mismatch.
struct AppExit;
struct Name;
struct Parent;
struct Children;
struct Real;
struct Virtual;
struct Fixed;
struct Generic;
template <class Ctx>
class Time;
template <class T>
class Mut;
template <class... Terms>
class Query;
template <class M>
class Messages;
template <class S>
struct State;
template <class S>
struct NextState;
template <class E>
class On;
template <class T>
class Handle;
template <class T>
class Assets;

}  // namespace engine
