/*
 * Plays the Java side of a few Android classes in memory, from a table of class definitions and a
 * table of live objects. GetStatic, NewObject, Call, GetField and SetField each start a BridgeCall
 * record, look up their target, and end in Fail or Succeed, which store the record and build the
 * result; Java exceptions come back as text in that result. Work for the UI thread is queued by
 * runOnUiThread and run in a batch at the start of a frame. Window attributes can be set only from
 * inside such a batch.
 */
#include "platform/android/AndroidBridge.h"

#include <cstdio>
#include <utility>

#include "engine/core/Log.h"

namespace platform::android {
namespace {

// Keeps a recorded string on one line: a tab becomes \x09, a quote gets a backslash. The loop
// variable is unsigned so that bytes from 0x80 up, as in UTF-8 text, pass through; as negative
// chars they would fall below 0x20 and be escaped.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
    return out;
}

JResult Returns(JValue value) { return {std::move(value), {}}; }
JResult Throws(std::string exception) { return {{}, std::move(exception)}; }

constexpr const char* kWrongThread =
    "android.view.ViewRootImpl$CalledFromWrongThreadException: Only the original thread that created a view "
    "hierarchy can touch its views.";

}  // namespace

// Gives a default JObject when the result holds something else, so a caller that needs to tell a
// failure from a null must look at the result itself.
JObject JResult::object() const {
    if (const JObject* o = std::get_if<JObject>(&value)) return *o;
    return {};
}

// An optional, because 0 is a valid integer and could not stand for "no integer".
std::optional<int> JResult::integer() const {
    if (const int* i = std::get_if<int>(&value)) return *i;
    return std::nullopt;
}

// One line per call, with " !" at the end when it failed: a Call on class a/B, member f, argument
// 1 reads "call a/B.f(1)", or "call a/B.f(1) !" after an exception.
std::string BridgeCall::ToString() const {
    std::string line;
    switch (kind) {
        case Kind::GetStatic: line = "getStatic " + className + "." + member; break;
        case Kind::New: line = "new " + className + "(" + Join(arguments) + ")"; break;
        case Kind::Call: line = "call " + className + "." + member + "(" + Join(arguments) + ")"; break;
        case Kind::GetField: line = "get " + className + "." + member; break;
        case Kind::SetField: line = "set " + className + "." + member + " = " + Join(arguments); break;
    }
    return failed ? line + " !" : line;
}

// The class name must come from the caller, since a JObject carries only an id; an empty one
// prints as "@?".
std::string DescribeValue(const JValue& value, const std::string& objectClass) {
    if (std::holds_alternative<std::monostate>(value)) return "void";
    if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
    if (const std::string* s = std::get_if<std::string>(&value)) return Quote(*s);
    if (const JObject* o = std::get_if<JObject>(&value)) {
        if (o->isNull()) return "null";
        return "@" + (objectClass.empty() ? std::string("?") : objectClass);
    }
    // The one alternative left is JRunnable. A new type in JValue needs its own branch above, or
    // std::get throws here.
    return std::get<JRunnable>(value) ? "<Runnable>" : "null";
}

AndroidBridge::AndroidBridge() {
    // The class table comes first because Create copies an object's starting fields from it. The
    // method bodies read window_ and context_ only when called, so they can be defined before
    // those objects exist.
    DefineClasses();
    activity_ = Create(kActivityClass);
    window_ = Create(kWindowClass);
    context_ = Create(kApplicationClass);
    // Set here and not in DefineClasses, as the activity object does not exist until now.
    classes_[kPlayerClass].statics["currentActivity"] = activity_;
}

AndroidBridge* AndroidBridge::Of(engine::World& world) { return world.GetSystem<AndroidBridge>(); }

void AndroidBridge::DefineClasses() {
    const Param aString{Kind::String, {}}, aRunnable{Kind::Runnable, {}};
    const Param aContext{Kind::Object, kContextClass}, someParams{Kind::Object, kLayoutParamsClass};

    // Indexing is enough to create an entry. Without one, a lookup on the class ends in
    // ClassNotFoundException, even if the class has no members.
    classes_[kPlayerClass];
    classes_[kContextClass];
    classes_[kApplicationClass].isA = {kContextClass};

    ClassDef& activity = classes_[kActivityClass];
    // Each ancestor is listed directly, because IsA does not follow a chain. A name here needs no
    // entry in the class table, since it is only compared as text.
    activity.isA = {"android/app/Activity", kContextClass};
    activity.methods["getWindow"] = {{}, [this](JObject, const std::vector<JValue>&) { return Returns(window_); }};
    activity.methods["getApplicationContext"] = {{}, [this](JObject, const std::vector<JValue>&) {
                                                      return Returns(context_);
                                                  }};
    // Queues the task even when called from a task that is already running in the UI step; it then
    // runs in the next step.
    activity.methods["runOnUiThread"] = {{aRunnable}, [this](JObject, const std::vector<JValue>& a) {
                                             const JRunnable& task = std::get<JRunnable>(a[0]);
                                             if (!task) return Throws("java.lang.NullPointerException: the Runnable is null");
                                             PostToUiThread(task);
                                             return Returns({});
                                         }};

    ClassDef& window = classes_[kWindowClass];
    window.methods["getAttributes"] = {{}, [this](JObject, const std::vector<JValue>&) {
                                           // Each call hands out a new object with a copy of the
                                           // current mode. Changing its field does nothing to the
                                           // window until the object is passed to setAttributes.
                                           const JObject params = Create(kLayoutParamsClass);
                                           objects_[params.id].fields["layoutInDisplayCutoutMode"] = cutoutMode_;
                                           return Returns(params);
                                       }};
    window.methods["setAttributes"] = {{someParams}, [this](JObject, const std::vector<JValue>& a) {
                                           const JObject params = std::get<JObject>(a[0]);
                                           if (params.isNull()) return Throws("java.lang.NullPointerException: the attributes are null");
                                           // The flag is true only while RunUiThreadStep runs its
                                           // tasks, so the caller has to come through
                                           // runOnUiThread.
                                           if (!onUiThread_) return Throws(kWrongThread);
                                           // The get<int> cannot fail: Matches has let in only
                                           // layout parameter objects, Create gave them this int
                                           // field, and SetField refuses a value of another type.
                                           cutoutMode_ = std::get<int>(objects_[params.id].fields["layoutInDisplayCutoutMode"]);
                                           return Returns({});
                                       }};

    ClassDef& params = classes_[kLayoutParamsClass];
    params.statics = {{"LAYOUT_IN_DISPLAY_CUTOUT_MODE_DEFAULT", kCutoutModeDefault},
                      {"LAYOUT_IN_DISPLAY_CUTOUT_MODE_SHORT_EDGES", kCutoutModeShortEdges},
                      {"LAYOUT_IN_DISPLAY_CUTOUT_MODE_NEVER", kCutoutModeNever},
                      {"LAYOUT_IN_DISPLAY_CUTOUT_MODE_ALWAYS", kCutoutModeAlways}};
    // This default also fixes the field's type, which SetField compares against.
    params.fields["layoutInDisplayCutoutMode"] = kCutoutModeDefault;
    // The body may be null because NewObject checks only the parameters and never calls it. A
    // class with no constructor set, such as the window, cannot be made through NewObject.
    params.constructor = Method{{}, nullptr};

    ClassDef& popup = classes_[kNativePopupClass];
    popup.constructor = Method{{}, nullptr};
    // Records the alert and logs it. The activity and the application object both fit the context
    // parameter, since both list the context class in isA; a null fits too, hence the check in the
    // body. No UI thread is required.
    popup.methods["showAlertBox"] = {{aContext, aString}, [this](JObject, const std::vector<JValue>& a) {
                                         const JObject context = std::get<JObject>(a[0]);
                                         if (context.isNull()) return Throws("java.lang.NullPointerException: the context is null");
                                         const std::string& message = std::get<std::string>(a[1]);
                                         alerts_.push_back({context, message});
                                         engine::Log::Info("OrinNativePopup: alert box " + Quote(message));
                                         return Returns({});
                                     }};
}

// After this NewObject reports ClassNotFoundException for the popup class. A popup made earlier
// keeps its class name, but calls on it end in NoSuchMethodError.
void AndroidBridge::RemoveNativePopupPlugin() { classes_.erase(kNativePopupClass); }

// Ids only count up, so a handle is not given to a second object. No constructor is checked here,
// which lets the bridge make its own activity and window. An unknown class gives an object without
// fields.
JObject AndroidBridge::Create(const std::string& className) {
    const JObject object{++lastId_};
    Instance& instance = objects_[object.id];
    instance.className = className;
    if (const ClassDef* def = FindClass(className)) instance.fields = def->fields;
    return object;
}

// Uses find and not indexing, which would add the missing class. The pointer is good only while
// the entry stays in the table.
const AndroidBridge::ClassDef* AndroidBridge::FindClass(const std::string& className) const {
    auto it = classes_.find(className);
    return it == classes_.end() ? nullptr : &it->second;
}

// An empty name means the id is not in the object table; Call and IsA rely on that to spot a stale
// reference.
std::string AndroidBridge::ClassOf(JObject object) const {
    auto it = objects_.find(object.id);
    return it == objects_.end() ? std::string() : it->second.className;
}

// True for the exact class or a name in its own isA list, one level deep.
bool AndroidBridge::IsA(JObject object, const std::string& type) const {
    const std::string cls = ClassOf(object);
    if (cls.empty()) return false;
    if (cls == type) return true;
    const ClassDef* def = FindClass(cls);
    if (!def) return false;
    for (const std::string& t : def->isA)
        if (t == type) return true;
    return false;
}

// Counts and types must agree exactly, with no conversion. For showAlertBox, a null object and a
// string match; the string alone fails on the count, and a null object in place of the string
// fails on the type.
bool AndroidBridge::Matches(const std::vector<Param>& params, const std::vector<JValue>& arguments) const {
    if (params.size() != arguments.size()) return false;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const JValue& a = arguments[i];
        switch (params[i].kind) {
            case Kind::Int:
                if (!std::holds_alternative<int>(a)) return false;
                break;
            case Kind::String:
                if (!std::holds_alternative<std::string>(a)) return false;
                break;
            case Kind::Runnable:
                if (!std::holds_alternative<JRunnable>(a)) return false;
                break;
            case Kind::Object: {
                const JObject* o = std::get_if<JObject>(&a);
                if (!o) return false;
                // Null goes into any object parameter, as in Java.
                if (!o->isNull() && !IsA(*o, params[i].objectClass)) return false;
                break;
            }
        }
    }
    return true;
}

// Taken before the method body runs, so the record shows the arguments as they were passed.
std::vector<std::string> AndroidBridge::Describe(const std::vector<JValue>& arguments) const {
    std::vector<std::string> out;
    out.reserve(arguments.size());
    for (const JValue& a : arguments) {
        const JObject* o = std::get_if<JObject>(&a);
        out.push_back(DescribeValue(a, o ? ClassOf(*o) : std::string()));
    }
    return out;
}

JResult AndroidBridge::Fail(BridgeCall call, const std::string& exception) {
    // Set before ToString, so the logged line carries the failure mark; the log comes before the
    // move, which empties the record.
    call.failed = true;
    engine::Log::Error("AndroidBridge: " + call.ToString() + " threw " + exception);
    calls_.push_back(std::move(call));
    return Throws(exception);
}

JResult AndroidBridge::Succeed(BridgeCall call, JValue value) {
    // Keeps the returned handle in the record, so a later call's target can be traced to the call
    // that produced it. Read before value is moved out below.
    if (const JObject* o = std::get_if<JObject>(&value)) call.result = *o;
    calls_.push_back(std::move(call));
    return Returns(std::move(value));
}

JResult AndroidBridge::GetStatic(const std::string& className, const std::string& field) {
    BridgeCall call{BridgeCall::Kind::GetStatic, className, field, {}, {}, {}, false};
    const ClassDef* def = FindClass(className);
    if (!def) return Fail(std::move(call), "java.lang.ClassNotFoundException: " + className);
    auto it = def->statics.find(field);
    if (it == def->statics.end())
        return Fail(std::move(call), "java.lang.NoSuchFieldError: no static field " + field + " in class " + className);
    return Succeed(std::move(call), it->second);
}

// Success creates the object with the class's default fields; nothing else runs.
JResult AndroidBridge::NewObject(const std::string& className, const std::vector<JValue>& arguments) {
    BridgeCall call{BridgeCall::Kind::New, className, {}, Describe(arguments), {}, {}, false};
    const ClassDef* def = FindClass(className);
    if (!def) return Fail(std::move(call), "java.lang.ClassNotFoundException: " + className);
    if (!def->constructor || !Matches(def->constructor->params, arguments))
        return Fail(std::move(call), "java.lang.NoSuchMethodError: no constructor for these arguments in class " + className);
    return Succeed(std::move(call), Create(className));
}

// Checks go from null, to stale handle, to method lookup, and only then does the body run, so a
// refused call changes nothing but the record. Methods are looked up in the object's own class
// alone: isA is not searched, so an inherited method must be defined on the class itself. There is
// one parameter list per name, hence no overloads.
JResult AndroidBridge::Call(JObject target, const std::string& method, const std::vector<JValue>& arguments) {
    BridgeCall call{BridgeCall::Kind::Call, ClassOf(target), method, Describe(arguments), target, {}, false};
    if (target.isNull()) return Fail(std::move(call), "java.lang.NullPointerException: " + method + " called on null");
    if (call.className.empty()) return Fail(std::move(call), "java.lang.IllegalArgumentException: a stale object reference");
    const ClassDef* def = FindClass(call.className);
    const Method* found = nullptr;
    if (def)
        if (auto it = def->methods.find(method); it != def->methods.end() && Matches(it->second.params, arguments))
            found = &it->second;
    if (!found) {
        // Copied first because the call moves the record away, and the order in which arguments
        // are evaluated is not fixed.
        const std::string cls = call.className;
        return Fail(std::move(call), "java.lang.NoSuchMethodError: no method " + method + " for these arguments in class " + cls);
    }
    JResult result = found->body(target, arguments);
    // A body reports a Java exception through its result, which then goes down the same failure
    // path as a bad lookup.
    if (!result.ok()) return Fail(std::move(call), result.exception);
    return Succeed(std::move(call), std::move(result.value));
}

// Returns the slot itself, so SetField can write through it. On nullptr the exception text is
// filled in; otherwise it is left alone.
JValue* AndroidBridge::FindField(JObject target, const std::string& field, std::string& exception) {
    if (target.isNull()) {
        exception = "java.lang.NullPointerException: field " + field + " of null";
        return nullptr;
    }
    auto object = objects_.find(target.id);
    if (object == objects_.end()) {
        exception = "java.lang.IllegalArgumentException: a stale object reference";
        return nullptr;
    }
    auto it = object->second.fields.find(field);
    if (it == object->second.fields.end()) {
        exception = "java.lang.NoSuchFieldError: no field " + field + " in class " + object->second.className;
        return nullptr;
    }
    return &it->second;
}

JResult AndroidBridge::GetField(JObject target, const std::string& field) {
    BridgeCall call{BridgeCall::Kind::GetField, ClassOf(target), field, {}, target, {}, false};
    std::string exception;
    const JValue* slot = FindField(target, field, exception);
    if (!slot) return Fail(std::move(call), exception);
    return Succeed(std::move(call), *slot);
}

// The new value must hold the same variant alternative as the old one: an int field takes 3 but
// not "3". The method bodies count on this when they read fields with std::get.
JResult AndroidBridge::SetField(JObject target, const std::string& field, const JValue& value) {
    BridgeCall call{BridgeCall::Kind::SetField, ClassOf(target), field, Describe({value}), target, {}, false};
    std::string exception;
    JValue* slot = FindField(target, field, exception);
    if (!slot) return Fail(std::move(call), exception);
    if (slot->index() != value.index())
        return Fail(std::move(call), "java.lang.IllegalArgumentException: the value does not have the type of field " + field);
    *slot = value;
    return Succeed(std::move(call), {});
}

// The lock covers the task list only. The task must not be empty, as the step calls it without a
// test; runOnUiThread turns a null one away beforehand.
void AndroidBridge::PostToUiThread(JRunnable task) {
    std::lock_guard lock(uiLock_);
    uiTasks_.push_back(std::move(task));
}

// Takes the whole list under the lock, then runs it unlocked, in posting order, on the calling
// thread. A task posted meanwhile lands in the emptied list: if A posts B, this step runs A and
// returns 1, and the next one runs B. That also keeps a task that reposts itself from looping
// forever.
int AndroidBridge::RunUiThreadStep() {
    if (onUiThread_) return 0;  // a task running the step itself: the rest waits for the next step
    std::vector<JRunnable> tasks;
    {
        std::lock_guard lock(uiLock_);
        tasks.swap(uiTasks_);
    }
    // Marks that a step is in progress, which setAttributes tests; it does not identify a thread.
    onUiThread_ = true;
    for (const JRunnable& task : tasks) task();
    onUiThread_ = false;
    return static_cast<int>(tasks.size());
}

// Tasks of a step already under way are not counted, as they have left the list.
int AndroidBridge::pendingUiTasks() const {
    std::lock_guard lock(uiLock_);
    return static_cast<int>(uiTasks_.size());
}

std::vector<std::string> AndroidBridge::CallLines() const {
    std::vector<std::string> lines;
    lines.reserve(calls_.size());
    for (const BridgeCall& c : calls_) lines.push_back(c.ToString());
    return lines;
}

// Compares the exact class name, so the activity is not counted as a context. Objects the bridge
// made itself count too, such as those from getAttributes.
int AndroidBridge::ObjectCount(const std::string& className) const {
    int n = 0;
    for (const auto& [id, instance] : objects_)
        if (instance.className == className) ++n;
    return n;
}

// One step a frame, so a task posted during a frame waits until the next one begins.
void AndroidBridge::OnFrameBegin(engine::World&) { RunUiThreadStep(); }

}  // namespace platform::android
