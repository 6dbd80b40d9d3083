"""The codebase database effects: the process's in-memory database, and the activation of the
persistent one in the user's vault. The configuration, database and directory effects that the
activation runs are not built yet; stand-ins answer them and record what was asked."""
import os
import subprocess
import sys

import pytest

import qel

U = lambda f: qel.QelOpEmptyUID_("🧊-" + f + "-547665765756754367657671")
run = U("b7ccd6b3423b30293645")
FX = qel.FXSymbolType_()
CONFIG = qel.EntityType(name="QelConfig")
SUCCESS = qel.EntityType(name="Success")
VAULT_DB = qel.DictDatabase_("cd" * 10)
MEMORY_DB = qel.DictDatabase_("ef" * 10)
WARNINGS = ("⚠️  WARNING: {}\n⚠️  Creating temporary in-memory codebase database.\n")


def error(name, description):
    return qel.ErrorWithoutUID_(qel.ErrorType_.new(name), description=description)


@pytest.fixture
def stand_ins():
    """Answers by effect name (a value, or a callable taking the FX instance); the calls in order."""
    calls, answers = [], {}

    def answer(name):
        def run_it(fx):
            calls.append((name, fx))
            a = answers[name]
            return a(fx) if callable(a) else a
        return run_it

    qel.qel._stand_in_effects = {n: answer(n) for n in ("ReadQelUserConfig", "ActivateDB", "CreateDB", "CreateDirectory")}
    yield answers, calls
    del qel.qel._stand_in_effects


def test_the_in_memory_database_is_made_once_per_process():
    code = (
        "import qel\n"
        "run = qel.QelOpEmptyUID_('🧊-b7ccd6b3423b30293645-547665765756754367657671')\n"
        "FX = qel.FXSymbolType_()\n"
        "refused = run(FX.GetCodebaseDB(x=1))\n"
        "print(refused.description, flush=True)\n"
        "a = run(FX.GetCodebaseDB())\n"
        "b = run(FX.GetCodebaseDB())\n"
        "qel.qel._stand_in_effects = {'ReadQelUserConfig': lambda fx: 5, 'CreateDB': lambda fx: qel.DictDatabase_('ab' * 10)}\n"
        "activated = run(FX.ActivateCodebaseDB())\n"
        "c = run(FX.GetCodebaseDB())\n"
        "print(type(a).__name__, a == b == c, activated.db != a, flush=True)\n"
    )
    env = {**os.environ, "PYTHONPATH": ":".join(sys.path)}
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env, timeout=120)
    assert done.returncode == 0, done.stderr[-2000:]
    assert done.stdout == (
        "Unexpected field 'x' in 'FX.GetCodebaseDB'. Expected fields: {}\n"  # refused before anything is made
        "📚 Creating codebase database (in-memory only for now)\n"
        "DictDatabase_ True True\n"
    )


def test_unexpected_field_runs_nothing(stand_ins):
    answers, calls = stand_ins
    r = run(FX.ActivateCodebaseDB(vault="x"))
    assert r.description == "Unexpected field 'vault' in 'FX.ActivateCodebaseDB'. Expected fields: {}"
    assert calls == []


@pytest.mark.parametrize("config, reason", [
    (error("ReadQelUserConfig", "unreadable"), "No user configuration found"),
    (5, "No user configuration found"),
    (CONFIG(), "User config vault_ field missing or empty"),
    (CONFIG(vault_=[]), "User config vault_ field missing or empty"),
    (CONFIG(vault_=[5, "/v"]), "First vault path is not a valid string"),
    (CONFIG(vault_=["~/v"]), "Failed to expand vault path: Could not determine home directory"),
])
def test_fallback_to_a_database_in_memory(stand_ins, capfd, monkeypatch, config, reason):
    answers, calls = stand_ins
    monkeypatch.delenv("HOME", raising=False)
    answers["ReadQelUserConfig"] = config
    answers["CreateDB"] = MEMORY_DB
    r = run(FX.ActivateCodebaseDB())
    assert repr(r) == repr(SUCCESS(status="✅ Created temporary in-memory codebase database", db=MEMORY_DB,
                                   warning="Data will be lost when process exits"))
    assert capfd.readouterr().err == WARNINGS.format(reason)
    assert [n for n, _ in calls] == ["ReadQelUserConfig", "CreateDB"]
    create = calls[1][1]
    assert create.persistence == "in_memory" and create.size_to_reserve == qel.Int32_(1073741824)
    assert create.type == qel.EntityType(name="DictDatabase")


def test_fallback_failure(stand_ins, capfd):
    answers, calls = stand_ins
    answers["ReadQelUserConfig"] = CONFIG()
    answers["CreateDB"] = error("CreateDB", "no room")
    r = run(FX.ActivateCodebaseDB())
    assert type(r).__name__ == "ErrorWithoutUID_" and repr(r).startswith("Error.ActivateCodebaseDB(")
    assert str(r.description).startswith("Failed to create fallback database: Error.CreateDB(")
    assert "no room" in str(r.description)


def test_existing_database_in_the_vault(stand_ins, monkeypatch):
    answers, calls = stand_ins
    monkeypatch.setenv("HOME", "/h")
    answers["ReadQelUserConfig"] = CONFIG(vault_=["~/v", "/ignored"])
    answers["ActivateDB"] = SUCCESS(status="✅ activated from file", db=VAULT_DB, file_path="/h/v/codebase_db.qel")
    r = run(FX.ActivateCodebaseDB())
    assert repr(r) == repr(SUCCESS(status="✅ Activated existing codebase database", db=VAULT_DB,
                                   path="/h/v/codebase_db.qel"))
    assert [n for n, _ in calls] == ["ReadQelUserConfig", "ActivateDB"]
    assert calls[1][1].path == "/h/v/codebase_db.qel"


@pytest.mark.parametrize("vault_exists", [False, True])
def test_database_created_in_the_vault(stand_ins, tmp_path, vault_exists):
    answers, calls = stand_ins
    vault = tmp_path / "vault"
    if vault_exists:
        vault.mkdir()
    answers["ReadQelUserConfig"] = CONFIG(vault_=[str(vault) + "/"])
    answers["ActivateDB"] = error("ActivateDB", "no such file")
    answers["CreateDirectory"] = SUCCESS(status="✅ Successfully created directory")
    answers["CreateDB"] = VAULT_DB
    r = run(FX.ActivateCodebaseDB())
    path = str(vault) + "//codebase_db.qel"  # joined as text: a trailing slash doubles
    assert repr(r) == repr(SUCCESS(status="✅ Created and activated codebase database", db=VAULT_DB, path=path))
    expected = ["ReadQelUserConfig", "ActivateDB"] + ([] if vault_exists else ["CreateDirectory"]) + ["CreateDB"]
    assert [n for n, _ in calls] == expected
    if not vault_exists:
        made = calls[2][1]
        assert (made.path, made.dirname) == (str(tmp_path), "vault")
    create = calls[-1][1]
    assert (create.persistence, create.path) == ("local_disk", path)


@pytest.mark.parametrize("directory, created, description", [
    (error("CreateDirectory", "denied"), VAULT_DB, "Failed to create vault: Error.CreateDirectory("),
    (qel.ErrorWithUID_(qel.ErrorType_.new("CreateDirectory"), "🍃-" + "01" * 10), VAULT_DB, None),
    (SUCCESS(status="✅"), error("CreateDB", "FileAlreadyExists"), "Failed to create codebase database: Error.CreateDB("),
    (SUCCESS(status="✅"), 5, "Unexpected result from CreateDB"),
])
def test_vault_failures(stand_ins, tmp_path, directory, created, description):
    answers, calls = stand_ins
    answers["ReadQelUserConfig"] = CONFIG(vault_=[str(tmp_path / "missing")])
    answers["ActivateDB"] = error("ActivateDB", "no such file")
    answers["CreateDirectory"] = directory
    answers["CreateDB"] = created
    r = run(FX.ActivateCodebaseDB())
    if description is None:  # an error with identity counts as a created directory
        assert r.status == "✅ Created and activated codebase database"
    else:
        assert repr(r).startswith("Error.ActivateCodebaseDB(") and str(r.description).startswith(description)


@pytest.mark.parametrize("vault, parent, name", [
    ("v", "", "v"),
    ("/v", "/", "v"),
    ("/a/b/", "/a", "b"),
    ("a/..", None, None),
])
def test_vault_directory_parts(stand_ins, tmp_path, monkeypatch, vault, parent, name):
    answers, calls = stand_ins
    monkeypatch.chdir(tmp_path)
    answers["ReadQelUserConfig"] = CONFIG(vault_=[vault if vault != "a/.." else str(tmp_path / "nothing/..")])
    answers["ActivateDB"] = error("ActivateDB", "no such file")
    answers["CreateDirectory"] = error("CreateDirectory", "stop here")
    r = run(FX.ActivateCodebaseDB())
    made = [fx for n, fx in calls if n == "CreateDirectory"]
    if vault == "/v" and os.path.exists("/v"):
        pytest.skip("/v exists on this machine")
    if vault == "a/..":  # ".." names no component: the whole path is the name
        parent, name = str(tmp_path / "nothing"), str(tmp_path / "nothing/..")
    assert len(made) == 1 and (made[0].path, made[0].dirname) == (parent, name)
    assert str(r.description).startswith("Failed to create vault: ")
