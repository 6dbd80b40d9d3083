"""Asking the local supervisor: the connection over its Unix socket, what travels on it, the
connection's effects and the type-store effects. Each process that connects runs as a child with
its own environment; the test supervisor runs in this process and records what arrives."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import time

import pytest

import qel
from pelmarix_test_supervisor import (ENTITY_TYPE_GET_OR_CREATE, ENTITY_TYPE_LOOKUP, RELATION_TYPE_GET_OR_CREATE,
                                      RELATION_TYPE_LOOKUP, SUP, TestSupervisor, encodings_answer, entity,
                                      names_answer)

ZORBLAX = bytes.fromhex("0a0b0c0d0e")
run = qel.QelOpEmptyUID_("🧊-b7ccd6b3423b30293645-547665765756754367657671")
FX = qel.FXSymbolType_()

PRELUDE = textwrap.dedent("""
    import json, sys, time
    import qel
    run = qel.QelOpEmptyUID_("🧊-b7ccd6b3423b30293645-547665765756754367657671")
    FX = qel.FXSymbolType_()
    b = qel.as_bytes_for_real_no_shenanigans
    def drain(iterator):
        out = []
        while True:
            try:
                out.append(iterator._next_for_patching_())
            except StopIteration:
                return out
    def fields(value):
        if type(value).__name__.startswith("Error"):
            return {str(k): v for k, v in drain(value.items())}
        return {str(k): v for k, v in drain(value._items_for_monkey_patching_())}
    def show(value):
        out = {"type": repr(value).split("(")[0]}
        for k, v in fields(value).items():
            out[k] = b(v).hex() if k in ("peer", "target", "request", "qelnet_client") else str(v)
        return out
    def emit(**values):
        print(json.dumps(values))
""")


def child(code, socket_path=None, timeout=60, **env):
    full_env = {key: value for key, value in os.environ.items() if not key.startswith("QEL_")}
    full_env.update({"PYTHONPATH": ":".join(sys.path), **env})
    if socket_path is not None:
        full_env["QEL_PELMARIX_SOCKET"] = str(socket_path)
    done = subprocess.run([sys.executable, "-c", PRELUDE + textwrap.dedent(code)], capture_output=True,
                          text=True, env=full_env, timeout=timeout)
    assert done.returncode == 0, done.stderr[-3000:]
    return [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")], done.stderr


def test_a_name_no_store_knows_gets_the_supervisors_token_once(tmp_path):
    path = tmp_path / "sup.sock"
    with TestSupervisor(path, {ENTITY_TYPE_GET_OR_CREATE: encodings_answer({"Zorblax": ZORBLAX})}) as sup:
        (out,), _ = child("""
            encoding = b(run(FX.GetEntityTypeEncoding(name="Zorblax"))).hex()
            error_type = b(qel.ErrorType_.new("Zorblax")).hex()
            emit(encoding=encoding, error_type=error_type, status=show(run(FX.PelmarixStatus())))
        """, path)
        requests = sup.commands(ENTITY_TYPE_GET_OR_CREATE)
        records = list(sup.records)
    assert out["encoding"] == "14050a0b0c0d0e"
    assert out["error_type"] == "3c0a0b0c0d0e"
    assert len(requests) == 1  # the constructor found the token in the process's own caches
    status = out["status"]
    assert status["state"] == "connected"
    assert status["socket_path"] == str(path)
    assert bytes.fromhex(status["peer"]) == SUP
    assert status["qelnet_client"].startswith("21bdf02141d8")

    hello = records[0]
    assert len(hello) == 45
    assert hello.hex().startswith("292400000000000000210c70217488")
    assert hello[25:28].hex() == "4f0121"
    assert hello[28:33].hex() == "53dcf52fad"  # the process is an ET.QelProcess node
    assert hello.hex().endswith("4f00")

    record = requests[0].record
    assert record[46:51].hex() == "a9e4821811"
    assert record[62] == 1
    assert record[63:79] == record[13:29] == hello[27:43]
    assert record[29:45] == SUP
    assert record[104] == 45 and record[105:110].hex() == "80dd390956"
    assert record[110:120] == record[51:61]  # the request's UID is the message id
    expires = int.from_bytes(record[96:104], "little")
    assert expires % 100_000_000 == 0
    assert abs(expires // 100_000_000 - (time.time() + 33)) < 10
    assert requests[0].field_text("name") == "Zorblax"


def test_names_of_unknown_tokens_come_from_the_supervisor(tmp_path):
    path = tmp_path / "sup.sock"
    token = bytes.fromhex("0102030a0b")
    with TestSupervisor(path, {ENTITY_TYPE_LOOKUP: names_answer({token: "Plumbus"})}) as sup:
        (out,), _ = child(f"""
            first = str(run(FX.GetEntityTypeName(encoding={token!r})))
            again = str(run(FX.GetEntityTypeName(encoding={token!r})))
            emit(first=first, again=again, encoding=b(run(FX.GetEntityTypeEncoding(name="Plumbus"))).hex())
        """, path)
        lookups = sup.commands(ENTITY_TYPE_LOOKUP)
    assert out == {"first": "Plumbus", "again": "Plumbus", "encoding": "1405" + token.hex()}
    assert len(lookups) == 1
    assert lookups[0].field_bytes("encoding") == token


def test_relation_types_and_refusals_take_the_same_road(tmp_path):
    path = tmp_path / "sup.sock"
    likes = bytes.fromhex("55aa55aa01")
    answers = {
        RELATION_TYPE_GET_OR_CREATE: lambda r: entity("d93ed0bb6d", encoding=likes),
        RELATION_TYPE_LOOKUP: lambda r: entity("ba1cca3ef2", name="admires", encoding=r.field_bytes("encoding")),
        # The service's answer for a key it leaves without a result: a not-found entity.
        ENTITY_TYPE_GET_OR_CREATE: lambda r: entity("b4e859daed", reason="no token for " + r.field_text("name")),
    }
    with TestSupervisor(path, answers) as sup:
        (out,), _ = child(f"""
            emit(encoding=b(run(FX.GetRelationTypeEncoding(name="likes_a_lot"))).hex(),
                 name=str(run(FX.GetRelationTypeName(encoding=bytes.fromhex("0f0e0d0c0b")))),
                 refused=show(run(FX.GetEntityTypeEncoding(name="Nowhere"))))
        """, path)
        lookups = sup.commands(RELATION_TYPE_LOOKUP)
    assert out["encoding"] == "1405" + likes.hex()
    assert out["name"] == "admires"
    assert lookups[0].field_bytes("encoding") == bytes.fromhex("0f0e0d0c0b")
    assert out["refused"] == {"type": "Error.GetEntityTypeEncoding", "description": "no token for Nowhere"}


def test_shutdown_does_not_wait_for_a_hanging_attempt(tmp_path):
    # The listener takes the connection and never answers the hello: the attempt is still
    # waiting when the process shuts down, and the process ends normally.
    import socket
    path = tmp_path / "mute.sock"
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(str(path))
    server.listen(8)
    try:
        (out,), _ = child("""
            state = show(run(FX.PelmarixStatus()))["state"]
            qel._graceful_shutdown()
            emit(state=state)
        """, path)
    finally:
        server.close()
    assert out["state"] == "connecting"


def test_an_ephemeral_process_never_asks(tmp_path):
    (out,), _ = child("""
        emit(status=show(run(FX.PelmarixStatus())), answer=show(run(FX.GetEntityTypeEncoding(name="Zorblax"))))
    """, tmp_path / "none.sock", QEL_EPHEMERAL="1")
    assert out["status"] == {"type": "ET.PelmarixStatus", "state": "disabled", "reason": "QEL_EPHEMERAL=1"}
    answer = out["answer"]
    assert answer["type"] == "Error.NotConnected"
    assert answer["kind"] == "disabled"
    assert answer["description"] == "Pelmarix disabled: QEL_EPHEMERAL=1"
    assert list(answer) == ["type", "kind", "description"]


def test_without_a_listener_requests_fail_with_the_attempts_reason(tmp_path):
    (out,), _ = child("""
        answer = show(run(FX.GetEntityTypeEncoding(name="Zorblax")))
        try:
            qel.ErrorType_.new("Zorblax")
            raised = ""
        except ValueError as error:
            raised = str(error)
        emit(answer=answer, raised=raised, state=show(run(FX.PelmarixStatus()))["state"])
    """, tmp_path / "none.sock")
    assert out["answer"]["type"] == "Error.NotConnected"
    assert out["answer"]["kind"] == "failed"
    assert out["answer"]["description"].startswith(
        "Pelmarix QelNet connection failed: Pelmarix connector registration failed: ")
    assert out["raised"].startswith("ErrorType: Could not get or generate encoding in constructor")
    assert out["state"] == "failed"


def test_a_silent_supervisor_times_the_request_out(tmp_path):
    path = tmp_path / "sup.sock"
    with TestSupervisor(path) as sup:  # it answers the readiness request only
        (out,), _ = child("""
            started = time.monotonic()
            answer = show(run(FX.GetEntityTypeEncoding(name="Zorblax")))
            emit(answer=answer, waited=time.monotonic() - started)
        """, path)
        requests = sup.commands(ENTITY_TYPE_GET_OR_CREATE)
    answer = out["answer"]
    assert answer["type"] == "Error.QelServiceRequestTimeout"
    assert list(answer)[1:] == ["request", "target", "timeout_s", "remote_execution_outcome", "description"]
    assert answer["timeout_s"] == "3.0"
    assert answer["remote_execution_outcome"] == "unknown"
    assert bytes.fromhex(answer["target"]) == SUP
    assert answer["request"] == "2180dd390956" + requests[0].message_id.hex()
    assert out["waited"] >= 3.0


def test_a_supervisor_that_starts_after_a_failed_attempt_is_reached_by_the_next_request(tmp_path):
    path = tmp_path / "sup.sock"
    ready = tmp_path / "ready"
    code = f"""
        first = show(run(FX.GetEntityTypeEncoding(name="Zorblax")))
        open({str(ready)!r}, "w").close()
        while not __import__("os").path.exists({str(path)!r}):
            time.sleep(0.01)
        second = b(run(FX.GetEntityTypeEncoding(name="Zorblax"))).hex()
        emit(first=first["kind"], second=second, state=show(run(FX.PelmarixStatus()))["state"])
    """
    full_env = {**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_PELMARIX_SOCKET": str(path)}
    process = subprocess.Popen([sys.executable, "-c", PRELUDE + textwrap.dedent(code)], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, env=full_env)
    try:
        for _ in range(3000):
            if ready.exists() or process.poll() is not None:
                break
            time.sleep(0.01)
        with TestSupervisor(path, {ENTITY_TYPE_GET_OR_CREATE: encodings_answer({"Zorblax": ZORBLAX})}):
            stdout, stderr = process.communicate(timeout=60)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    assert process.returncode == 0, stderr[-3000:]
    out = json.loads(stdout.splitlines()[-1])
    assert out == {"first": "failed", "second": "14050a0b0c0d0e", "state": "connected"}


def test_a_lost_session_is_reconnecting_until_the_link_comes_back(tmp_path):
    path = tmp_path / "sup.sock"
    with TestSupervisor(path, {ENTITY_TYPE_GET_OR_CREATE: encodings_answer({"Zorblax": ZORBLAX})}) as sup:
        out = _reconnect_child(path, sup)
        hellos = sup.hellos
    assert out["first"] == "14050a0b0c0d0e"
    assert out["states"] == ["connected", "reconnecting"]
    assert hellos == 2


def _reconnect_child(path, sup):
    # The child connects, the supervisor hangs up, and the child watches its status until the
    # link has reconnected (after its one-second delay).
    code = """
        first = b(run(FX.GetEntityTypeEncoding(name="Zorblax"))).hex()
        print("hang up", flush=True)
        sys.stdin.readline()
        states = []
        for _ in range(300):
            states.append(str(show(run(FX.PelmarixStatus()))["state"]))
            if states[-1] == "connected" and "reconnecting" in states:
                break
            time.sleep(0.02)
        emit(first=first, states=sorted(set(states)))
    """
    full_env = {**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_PELMARIX_SOCKET": str(path)}
    process = subprocess.Popen([sys.executable, "-c", PRELUDE + textwrap.dedent(code)], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=full_env)
    try:
        line = process.stdout.readline()
        assert line.strip() == "hang up", process.stderr.read()[-3000:]
        sup.hang_up()
        process.stdin.write("\n")
        process.stdin.flush()
        stdout, stderr = process.communicate(timeout=60)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    assert process.returncode == 0, stderr[-3000:]
    return json.loads(stdout.splitlines()[-1])


def test_disconnect_and_connect_again(tmp_path):
    path = tmp_path / "sup.sock"
    with TestSupervisor(path, {ENTITY_TYPE_GET_OR_CREATE: encodings_answer({"Zorblax": ZORBLAX})}):
        (out,), _ = child("""
            for _ in range(500):
                if str(show(run(FX.PelmarixStatus()))["state"]) == "connected":
                    break
                time.sleep(0.01)
            again = show(run(FX.ConnectToPelmarix()))["state"]
            done = show(run(FX.DisconnectFromPelmarix()))
            after = show(run(FX.GetEntityTypeEncoding(name="Zorblax")))
            state = show(run(FX.PelmarixStatus()))["state"]
            connecting = show(run(FX.ConnectToPelmarix()))["state"]
            encoding = b(run(FX.GetEntityTypeEncoding(name="Zorblax"))).hex()
            emit(again=again, done=done, after=after, state=state, connecting=connecting, encoding=encoding)
        """, path)
    assert out["again"] == "connected"
    assert out["done"] == {"type": "ET.Success", "status": "disconnected"}
    assert out["after"]["kind"] == "disconnected"
    assert out["after"]["description"] == "Pelmarix QelNet client was explicitly disconnected"
    assert out["state"] == "disconnected"
    assert out["connecting"] == "connecting"
    assert out["encoding"] == "14050a0b0c0d0e"


@pytest.mark.parametrize("env, state, reason", [
    ({"QEL_PELMARIX": "FALSE"}, "disabled", "QEL_PELMARIX=off"),
    ({"QEL_PELMARIX": "off", "QEL_EPHEMERAL": "1"}, "disabled", "QEL_PELMARIX=off"),
    ({"QEL_EPHEMERAL": "true"}, "connecting", None),
])
def test_switches_of_the_connection(tmp_path, env, state, reason):
    (out,), _ = child("""
        emit(status=show(run(FX.PelmarixStatus())))
    """, tmp_path / "none.sock", **env)
    assert out["status"]["state"] == state
    assert out["status"].get("reason") == reason


def test_a_pelmarix_path_word_that_is_not_a_switch_is_a_socket_path(tmp_path):
    with TestSupervisor(tmp_path / "on"):
        (out,), _ = child("""
            for _ in range(500):
                status = show(run(FX.PelmarixStatus()))
                if status["state"] == "connected":
                    break
                time.sleep(0.01)
            emit(status=status)
        """, None, QEL_PELMARIX=str(tmp_path / "on"))
    assert out["status"]["state"] == "connected"
    assert out["status"]["socket_path"] == str(tmp_path / "on")


def test_a_supervisor_process_has_no_upstream(tmp_path):
    (out,), _ = child("""
        run(FX.SetRole(role="Pelmarix"))
        emit(status=show(run(FX.ConnectToPelmarix())), answer=show(run(FX.GetEntityTypeEncoding(name="Zorblax"))),
             role=str(run(FX.GetRole())))
    """, tmp_path / "none.sock")
    assert out["status"]["state"] == "no_upstream"
    assert out["answer"]["kind"] == "no_upstream"
    assert out["answer"]["description"] == "this process is Pelmarix and has no upstream Pelmarix"
    assert out["role"] == "pelmarix"


def _fields(error):
    out, items = {}, error.items()
    while True:
        try:
            key, value = items._next_for_patching_()
        except StopIteration:
            return out
        out[str(key)] = value


DICT_DATABASE = bytes.fromhex("6ffc1ca6f8")
FRIEND_OF = bytes.fromhex("9bed0f87a7")


@pytest.mark.parametrize("effect, description, extra", [
    (lambda: FX.GetEntityTypeName(), "'encoding' is required in 'FX.GetEntityTypeName(encoding=...)'", []),
    (lambda: FX.GetEntityTypeName(x=1), "'encoding' is required in 'FX.GetEntityTypeName(encoding=...)'", []),
    (lambda: FX.GetEntityTypeName(encoding=5, x=1),
     "Unexpected field 'x' in 'FX.GetEntityTypeName'. Expected fields: {\"encoding\"}", []),
    (lambda: FX.GetEntityTypeName(encoding="abcde"), "'encoding' must be Bytes", []),
    (lambda: FX.GetEntityTypeName(encoding=b"abcd"), "encoding must be exactly 5 bytes", []),
    (lambda: FX.GetRelationTypeName(encoding=b"abcdef"), "encoding must be exactly 5 bytes", []),
    (lambda: FX.GetEntityTypeEncoding(name=5, x=1), "'name' must be a String in 'FX.GetEntityTypeEncoding(name=...)'",
     ["expected_type", "got_type", "got_value"]),
    (lambda: FX.GetRelationTypeEncoding(name="a", x=1),
     "Unexpected field 'x' in 'FX.GetRelationTypeEncoding'. Expected fields: {\"name\"}", []),
    (lambda: FX.EntityTypeStoreLocalCacheSnapshot(x=1),
     "Unexpected field 'x' in 'FX.EntityTypeStoreLocalCacheSnapshot'. Expected fields: {}", []),
    (lambda: FX.GetRole(x=1), "Unexpected field 'x' in 'FX.GetRole'. Expected fields: {}", []),
    (lambda: FX.SetRole(), "'role' is required in 'FX.SetRole(role=...)'", []),
    (lambda: FX.SetRole(role=5), "'role' must be a String in 'FX.SetRole(role=...)'",
     ["expected_type", "got_type", "got_value"]),
    (lambda: FX.SetRole(role="user", x=1), "Unexpected field 'x' in 'FX.SetRole'. Expected fields: {\"role\"}", []),
    (lambda: FX.SetRole(role="admin"), "Unknown role 'admin'. Valid roles: pelmarix, qpython, user_python_process",
     ["got_value"]),
    (lambda: FX.PelmarixStatus(x=1), "Unexpected field 'x' in 'FX.PelmarixStatus'. Expected fields: {}", []),
    (lambda: FX.ConnectToPelmarix(x=1), "Unexpected field 'x' in 'FX.ConnectToPelmarix'. Expected fields: {}", []),
    (lambda: FX.DisconnectFromPelmarix(x=1),
     "Unexpected field 'x' in 'FX.DisconnectFromPelmarix'. Expected fields: {}", []),
])
def test_field_checks_of_the_effects(effect, description, extra):
    instance = effect()
    error = run(instance)
    # The error type is the effect's own name, so it carries the effect's token.
    assert qel.as_bytes_for_real_no_shenanigans(error)[2:7] == qel.as_bytes_for_real_no_shenanigans(instance)[2:7]
    fields = _fields(error)
    assert str(fields["description"]) == description
    assert list(fields) == ["description", *extra]
    assert str(run(FX.GetRole())) == "unset"  # a refused request changes nothing


def test_lookups_the_process_answers_itself_and_the_role():
    assert str(run(FX.GetEntityTypeName(encoding=DICT_DATABASE))) == "DictDatabase"
    assert qel.as_bytes_for_real_no_shenanigans(run(FX.GetEntityTypeEncoding(name="DictDatabase"))) == \
        bytes([20, 5]) + DICT_DATABASE
    assert str(run(FX.GetRelationTypeName(encoding=FRIEND_OF))) == "friend_of"
    assert qel.as_bytes_for_real_no_shenanigans(run(FX.GetRelationTypeEncoding(name="friend_of")))[2:] == FRIEND_OF
    snapshot = run(FX.EntityTypeStoreLocalCacheSnapshot())
    assert type(snapshot).__name__ == "Dict3_"
    assert str(snapshot["DictDatabase"]) == str(qel.to_qel_value(DICT_DATABASE))
    assert str(snapshot[DICT_DATABASE]) == "DictDatabase"
    assert len(run(FX.RelationTypeStoreLocalCacheSnapshot())) == 434
    try:
        assert repr(run(FX.SetRole(role="USER"))) == "ET.Success(role='USER')"
        assert str(run(FX.GetRole())) == "user_python_process"
        run(FX.SetRole(role="unset"))
        assert str(run(FX.GetRole())) == "unset"
    finally:
        run(FX.SetRole(role="unset"))


def test_a_fresh_snapshot_holds_both_directions_of_every_built_in_type():
    (out,), _ = child("""
        before = len(run(FX.EntityTypeStoreLocalCacheSnapshot()))
        made = qel.as_bytes_for_real_no_shenanigans(qel.ErrorType_.new("Quxbaz"))[1:]
        after = run(FX.EntityTypeStoreLocalCacheSnapshot())
        emit(before=before, after=len(after), name=str(after[made]))
    """, None, QEL_EPHEMERAL="1", QEL_UNKNOWN_ENTITY_TYPE="generate")
    assert out == {"before": 3232, "after": 3234, "name": "Quxbaz"}


@pytest.mark.skipif(os.geteuid() != 0, reason="needs to run a listener as another user")
def test_a_listener_of_another_user_is_never_spoken_to(tmp_path):
    shared = tempfile.mkdtemp(prefix="qel-other-user-")
    os.chmod(shared, 0o777)
    path = os.path.join(shared, "sup.sock")
    listener = subprocess.Popen([sys.executable, "-c", textwrap.dedent(f"""
        import os, socket, sys
        os.setgid(65534)
        os.setuid(65534)
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind({path!r})
        server.listen(8)
        print("listening", flush=True)
        while True:
            conn, _ = server.accept()
            conn.settimeout(1)
            try:
                received = conn.recv(1024)
            except OSError:
                received = b""
            print(len(received), flush=True)
    """)], stdout=subprocess.PIPE, text=True)
    try:
        assert listener.stdout.readline().strip() == "listening"
        (out,), _ = child("""
            emit(answer=show(run(FX.GetEntityTypeEncoding(name="Zorblax"))))
        """, path)
        time.sleep(1.2)  # the listener reports what the last connection sent
    finally:
        listener.kill()
        received = listener.stdout.read().split()
        listener.wait()
        shutil.rmtree(shared, ignore_errors=True)
    assert out["answer"]["kind"] == "failed"
    assert received and set(received) == {"0"}  # connected, and closed before any hello
