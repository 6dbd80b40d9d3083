// fx_examples: the built-in text of example effect descriptions, one section per area, asked of
// the FX symbol (`FX`). Only the symbol has examples: asked of any other value it panics "not yet
// implemented".
#include <string_view>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/any0.hpp"

namespace {

// One text in a few pieces, so that no single literal grows unwieldy.
constexpr std::string_view kFxExamples =
    R"qel(
Qel FX Examples
===============
Effects are descriptions: building one does nothing. Hand it to `run` to carry it out:

    run(FX.CurrentTime())
    run([FX.Print(content="a"), FX.Print(content="b")])   # an array runs its effects in order

Fields marked optional may be left out; every other field is required. A handler answers a
bad request with an error value naming the field, and never raises.

# ============================================================
# 🕐 Time
# ============================================================
    FX.CurrentTime()                      # the system clock as a Time value

# ============================================================
# 📋 Clipboard
# ============================================================
    FX.CopyToClipboard(content="Hello from Qel")   # a text
    FX.CopyToClipboard(content=png_image)          # an image: a PNG value is copied as an image
    FX.ReadFromClipboard()                         # the clipboard's text

# ============================================================
# 🌐 Browser and editor
# ============================================================
    FX.OpenInBrowser(url="https://example.com")
    FX.OpenInEditor(path="notes/todo.md")
    FX.OpenInEditor(path="src/main.py", line=42)   # line: optional, where the cursor starts

# ============================================================
# ⚙️ Configuration management
# ============================================================
    FX.ReadQelUserConfig()
    FX.WriteQelUserConfig(config={"theme": "dark"})

# ============================================================
# 🔗 HTTP
# ============================================================
    FX.HTTPRequest(url="https://example.com/api/items")
    FX.HTTPRequest(
)qel"
    R"qel(        url="https://example.com/api/items",
        method="POST",                              # optional, default "GET"
        body={"name": "widget"},                    # optional, sent as the request body
        port=8443,                                  # optional, else the URL's port
        headers={"Accept": "application/json"},     # optional
        timeout=30,                                 # optional, seconds
    )
    FX.StartHTTPServer(port=8080, routes={"/hello": hello_handler})
    FX.StopHTTPServer(server=server_uid)            # the server's entity UID
    FX.ListHTTPServers()  # running ones

# ============================================================
# 🗄️ Database operations
# ============================================================
    FX.CreateDB(name="scratch")                     # in memory: data is lost when the process exits

# ============================================================
# 📣 Publish and subscribe
# ============================================================
    FX.Publish(content={"event": "ping"}, target=ET.Topic("🍃-..."))
    FX.SSEConnectionPoolSnapshot()
    FX.TopicsSubscriptionsSnapshot()

# ============================================================
# 📶 Signals (thread-safe reactive state)
# ============================================================
    # A signal holds one value that any thread may read or replace; readers always see a
    # whole value, never a half-written one.
    FX.CreateSignal(value=0)                        # value, type and history are optional
    FX.CreateSignal(value=0, type=Int, history=10)  # keep the last ten values
    FX.ReadSignal(signal=counter)
    FX.SetSignal(signal=counter, value=1)
    FX.UpdateSignal(signal=counter, transform=lambda x: x + 1)
)qel"
    R"qel(    FX.ReadSignalHistory(signal=counter)
    FX.ReadSignalHistory(signal=counter, count=5)   # count: optional, the newest values first
    FX.DeleteSignal(signal=counter)
    FX.SignalsSnapshot()

# ============================================================
# 📜 File operations on Nuv list files
# ============================================================
    FX.AppendToNuvListFile(data=[1, 2, 3], path="data", filename="numbers.nuvl")

# ============================================================
# 📂 Directory and file listing
# ============================================================
    # Paths are relative to the working directory unless they are absolute.
    FX.ListFiles(path=".")
    FX.ListSubdirectories(path=".")
    FX.ListFilesRecursive(path="src")          # every file below, at any depth

# ============================================================
# 🗂️ File and directory management
# ============================================================
    FX.DeleteFile(path="old.txt")
    FX.DeleteDirectory(path="build/tmp")
    FX.CreateDirectory(path="build", dirname="tmp")
    FX.FileMetaData(path="notes/todo.md")
    FX.DirectoryStructure(path="src")
    FX.RenameFile(path="draft.txt", new_name="final.txt")
    FX.MoveFile(path="final.txt", destination="archive/final.txt")

# ============================================================
# 💾 File input and output
# ============================================================
    FX.LoadFromLocalFile(path="data", filename="values.qel")    # a stored value
    FX.ReadFromLocalFile(path="notes/todo.md")                  # the file's text
    FX.SaveToLocalFile(content=[1, 2, 3], path="data", filename="values.qel")
    FX.SaveToLocalFile(
        content="text",
        path="out.txt",
)qel"
    R"qel(        overwrite_existing=True,                    # optional, default False
    )
    FX.WriteToLocalFile(content="hello\n", path="hello.txt")

# ============================================================
# 🖥️ System operations
# ============================================================
    FX.EntityTypesSnapshot()
    FX.UpdateEntityTypes(entity_types=new_types)
    FX.RelationTypesSnapshot()
    FX.UpdateRelationTypes(relation_types=new_types)
    FX.FunctionSpecStoreSnapshot()
    FX.MethodStoreSnapshot()
    FX.AllocatorInfo()
    FX.ListGraphStore()
    FX.AllocatorDataSnapshot()

# ============================================================
# 🧠 Memory management
# ============================================================
    # Regions are named by the entity the create effects return.
    FX.ListMmapStore()
    FX.CreateMmapAnonymous(size=1 << 20)
    FX.CreateMmapFileBacked(path="data/region.bin", size=1 << 20)
    FX.DeleteMmap(mmap=region)
    FX.MmapFileAndReserveSubsequent(path="data/log.bin")
    FX.GrowFileIntoSubsequent(mmap=region, size=1 << 21)
    FX.UnsafeReadFromMemoryAddress(address=addr, size=64)      # unchecked: know the address
    FX.UnsafeWriteToMemoryAddress(address=addr, data=b"\x00" * 8, generate_undo=True)
    FX.SyncMemoryMappedFileChanges(path="data/region.bin")

# ============================================================
# 🚧 Effects not yet implemented
# ============================================================
    # These descriptions can be built and stored today; running one stops with
    # "not yet implemented" until its handler arrives.
    FX.AllocatorSnapshot()
    FX.WorkerSnapshot()
    FX.MainUserNamespaceSnapshot()
    FX.MonitorDirectory(path="src")
    FX.MonitorFile(path="notes/todo.md")
)qel"
    R"qel(    FX.MonitorFiles(paths=["a.txt", "b.txt"])
    FX.InstallQelMethod(method=method_definition)
    FX.RelationTripleShorthandSnapshot()
    FX.StartWorkerProcess()
    FX.StopWorkerProcess(worker=worker_uid)
    FX.StartWebsocketServer(port=9000)
    FX.StopWebsocketServer(server=server_uid)
    FX.SendWebsocketMsg(connection=conn, msg="hi")
    FX.ConnectToWebsocketServer(url="ws://localhost:9000")
    FX.CloseWebsocketConnections()
    FX.CreatePushableStream()
    FX.PushIntoStream(stream=stream, value=1)
    FX.CompleteStream(stream=stream)
    FX.StartGraphQLPlayground(port=4000)
    FX.StopGraphQLPlayground()
    FX.StartGraphQLServer(port=4001)
    FX.StopGraphQLServer()
    FX.StartSubprocess(command="ls", args=["-l"])
    FX.StopSubprocess(process=process_uid)
    FX.StartStudio()
    FX.DisplayInStudio(value=[1, 2, 3])
    FX.StopStudio()
    FX.UpdateUserConfig(config={"theme": "light"})
    FX.AllocatorStatusSnapshot()
    FX.FXHistory()
)qel";

}  // namespace

QEL_COMPILED_METHOD(fx_examples, 23c4fb4316a94799a08d, 90c64b5145ecb59e8063, String_, (FXSymbolType_, x)) {
    (void)x;
    return qel::layout_types::String_::new_(kFxExamples);
}

QEL_COMPILED_METHOD(fx_examples, 23c4fb4316a94799a08d, 2d8f17424d60e85be655, String_, (Any0_, data_flow_arg)) {
    (void)data_flow_arg;
    qel::panic("not yet implemented");
}
