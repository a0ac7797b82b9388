// A stand-in for the Java bridge through which the game reaches Android: classes found by
// name, their static fields, objects, instance fields and method calls by name with arguments,
// as the engine's JNI wrapper offers them. It holds only what the game uses:
//
//   com/unity3d/player/UnityPlayer            static "currentActivity": the running activity
//   the activity (UnityPlayerActivity)        "getWindow"(), "getApplicationContext"(),
//                                             "runOnUiThread"(Runnable)
//   android/view/Window                       "getAttributes"(): a copy of the window's layout
//                                             attributes; "setAttributes"(LayoutParams): applies
//                                             them (only on the UI thread, as on a device)
//   android/view/WindowManager$LayoutParams   static ints LAYOUT_IN_DISPLAY_CUTOUT_MODE_DEFAULT
//                                             0, _SHORT_EDGES 1, _NEVER 2, _ALWAYS 3; int field
//                                             "layoutInDisplayCutoutMode"
//   com/orin/nativepopup/OrinNativePopup      the maker's alert plugin: a no-argument
//                                             constructor and "showAlertBox"(Context, String)
//
// Every call is recorded (BridgeCall), failed ones too, so tests can check the exact sequence;
// the window's applied cut-out mode and the alerts shown are observable. A call naming an
// unknown class, method or field, arguments matching no signature, or a null or stale object
// fails as JNI would: an error result carrying the Java exception's text, one error line in
// the log, and nothing changed.
//
// The UI thread is a step, not a thread: "runOnUiThread" queues its Runnable, and
// RunUiThreadStep runs the tasks queued before it began, in the order posted (one posted
// meanwhile waits for the next step). The world runs the step at the start of every frame;
// tests may run it themselves. Posting takes a lock and may come from any thread; every other
// call belongs to the thread that drives the world, which also runs the step, so a task never
// runs at the same time as the game.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/World.h"
#include "engine/core/WorldSystem.h"

namespace platform::android {

inline constexpr const char* kPlayerClass = "com/unity3d/player/UnityPlayer";
inline constexpr const char* kActivityClass = "com/unity3d/player/UnityPlayerActivity";
inline constexpr const char* kApplicationClass = "android/app/Application";
inline constexpr const char* kContextClass = "android/content/Context";
inline constexpr const char* kWindowClass = "android/view/Window";
inline constexpr const char* kLayoutParamsClass = "android/view/WindowManager$LayoutParams";
inline constexpr const char* kNativePopupClass = "com/orin/nativepopup/OrinNativePopup";

inline constexpr int kCutoutModeDefault = 0;
inline constexpr int kCutoutModeShortEdges = 1;
inline constexpr int kCutoutModeNever = 2;
inline constexpr int kCutoutModeAlways = 3;

// A reference to a Java object of the bridge; id 0 is null.
struct JObject {
    int id = 0;
    bool isNull() const { return id == 0; }
    bool operator==(const JObject&) const = default;
};

using JRunnable = std::function<void()>;
// A Java value as the game passes and receives it: nothing (void), int, String, object, Runnable.
using JValue = std::variant<std::monostate, int, std::string, JObject, JRunnable>;

// What a bridge call gives back: a value, or the Java exception it raised.
struct JResult {
    JValue value;
    std::string exception;  // empty when the call succeeded

    bool ok() const { return exception.empty(); }
    // The object returned; null when the call failed or returned no object.
    JObject object() const;
    std::optional<int> integer() const;
};

// One call the bridge received.
struct BridgeCall {
    enum class Kind { GetStatic, New, Call, GetField, SetField };
    Kind kind = Kind::Call;
    std::string className;               // the class named, or the target object's class
    std::string member;                  // field or method; empty for New
    std::vector<std::string> arguments;  // DescribeValue of each argument (SetField: the value)
    JObject target;                      // the object called (Call, GetField, SetField)
    JObject result;                      // the object returned, when one was
    bool failed = false;

    // "call android/view/Window.getAttributes()", "getStatic C.F", "new C()", "set C.F = 2",
    // "get C.F"; failed calls end in " !".
    std::string ToString() const;
};

// An argument as the record shows it: 2, "text" (quoted, \" and \\ escaped, control bytes as
// \xNN), @class/name (an object), null, <Runnable>, void.
std::string DescribeValue(const JValue& value, const std::string& objectClass = {});

// An alert the maker's plugin showed.
struct ShownAlert {
    JObject context;
    std::string message;
};

class AndroidBridge : public engine::WorldSystem {
public:
    AndroidBridge();
    // The world's bridge, or null when the host added none (not an Android build).
    static AndroidBridge* Of(engine::World& world);

    // ---- the bridge's calls
    JResult GetStatic(const std::string& className, const std::string& field);
    // A new object by the constructor whose parameters match `arguments`.
    JResult NewObject(const std::string& className, const std::vector<JValue>& arguments = {});
    JResult Call(JObject target, const std::string& method, const std::vector<JValue>& arguments = {});
    JResult GetField(JObject target, const std::string& field);
    // The value must have the field's type.
    JResult SetField(JObject target, const std::string& field, const JValue& value);

    // The class of an object; empty for null or a stale reference.
    std::string ClassOf(JObject object) const;

    // ---- the UI thread
    // What "runOnUiThread" does with its Runnable, without the record: safe from any thread.
    void PostToUiThread(JRunnable task);
    // Runs the tasks posted before this call began; returns how many ran.
    int RunUiThreadStep();
    int pendingUiTasks() const;
    bool onUiThread() const { return onUiThread_; }

    // ---- what happened, for tests
    const std::vector<BridgeCall>& calls() const { return calls_; }
    // ToString of each call, in order.
    std::vector<std::string> CallLines() const;
    void ClearCalls() { calls_.clear(); }
    // The window's applied cut-out mode (kCutoutModeDefault at launch).
    int windowCutoutMode() const { return cutoutMode_; }
    const std::vector<ShownAlert>& alerts() const { return alerts_; }
    // How many objects of `className` exist.
    int ObjectCount(const std::string& className) const;
    // Takes the maker's alert plugin out of the app (as in a build without it).
    void RemoveNativePopupPlugin();

    void OnFrameBegin(engine::World& world) override;

private:
    enum class Kind { Int, String, Object, Runnable };
    struct Param {
        Kind kind;
        std::string objectClass;  // for Object: the class (or a supertype) it must have
    };
    struct Method {
        std::vector<Param> params;
        std::function<JResult(JObject self, const std::vector<JValue>& arguments)> body;
    };
    struct ClassDef {
        std::vector<std::string> isA;  // the Java types its objects are, beyond their own class
        std::map<std::string, JValue> statics;
        std::map<std::string, JValue> fields;  // instance fields and their values at construction
        std::optional<Method> constructor;
        std::map<std::string, Method> methods;
    };
    struct Instance {
        std::string className;
        std::map<std::string, JValue> fields;
    };

    JObject Create(const std::string& className);
    const ClassDef* FindClass(const std::string& className) const;
    bool Matches(const std::vector<Param>& params, const std::vector<JValue>& arguments) const;
    bool IsA(JObject object, const std::string& type) const;
    // The field's value in `target`; null, with the Java exception's text, when there is none.
    JValue* FindField(JObject target, const std::string& field, std::string& exception);
    JResult Fail(BridgeCall call, const std::string& exception);
    JResult Succeed(BridgeCall call, JValue value);
    std::vector<std::string> Describe(const std::vector<JValue>& arguments) const;
    void DefineClasses();

    std::map<std::string, ClassDef> classes_;
    std::map<int, Instance> objects_;
    int lastId_ = 0;
    JObject activity_, window_, context_;
    int cutoutMode_ = kCutoutModeDefault;
    bool onUiThread_ = false;
    mutable std::mutex uiLock_;
    std::vector<JRunnable> uiTasks_;
    std::vector<BridgeCall> calls_;
    std::vector<ShownAlert> alerts_;
};

}  // namespace platform::android
