#!/usr/bin/python3
"""Runs the shell steps of a composite GitHub Action, or of a workflow's
job, as the runner would.

An action's steps: each step's run script with bash --noprofile --norc
-eo pipefail, after ${{ inputs.NAME }}, ${{ github.action_path }} and the
outputs of the steps before (${{ steps.ID.outputs.NAME }}, through
GITHUB_OUTPUT) are put in, with GITHUB_ACTION_PATH, RUNNER_TEMP, RUNNER_OS,
RUNNER_ARCH and the step's env set, in the caller's environment.

A workflow's job: in the current folder, the workspace, with the step's
shell (bash: as above; sh: sh -e; none: bash -e, or sh -e in a container
job), the workflow's, the job's and the step's env, ${{ NAME }} and
${{ A || B }} put in from the values given (github.ref_name=v1.0.0,
github.sha=..., github.token=..., secrets.NAME=...; a secret not given
is empty, as on GitHub), and only the variables the runner sets: PATH
and HOME as given, CI, GITHUB_ACTIONS, GITHUB_WORKSPACE, GITHUB_OUTPUT,
GITHUB_ENV, RUNNER_*, and GITHUB_NAME for each github.NAME given but the
token. Lines written to GITHUB_ENV are in the env of the steps after.

A step that uses another action (actions/cache, actions/checkout) is
passed over: the runner's own actions are not here. Stops at the first
step that fails, with its status. Each step's output, standard output and
error as one, is read as the runner reads it: every workflow command it
would act on (none between ::stop-commands:: TOKEN and ::TOKEN::) is said
on standard error, an annotation with the file its properties name, after
the runner's own unescaping, and whether that file is there.

Usage: run-action.py ACTION_FOLDER [INPUT=VALUE]...
       run-action.py --workflow WORKFLOW_FILE JOB [NAME=VALUE]..."""
import os
import re
import shlex
import subprocess
import sys
import tempfile

import yaml

COMMANDS = ("error", "warning", "notice", "debug", "group", "endgroup", "add-mask", "add-matcher",
            "remove-matcher", "echo", "stop-commands")
# The runner's shells by name; any other is a command line with {0}.
SHELLS = {"bash": "bash --noprofile --norc -eo pipefail {0}", "sh": "sh -e {0}"}
# What a step may say: anything else (if, working-directory,
# continue-on-error...) this runner would get wrong, so it refuses it.
RUN_STEP_KEYS = {"name", "id", "run", "shell", "env"}


def unescape(value, property):
    """The runner's own unescaping: only these, nothing else."""
    pairs = [("%0D", "\r"), ("%0A", "\n")] + ([("%3A", ":"), ("%2C", ",")] if property else [])
    for escaped, plain in pairs + [("%25", "%")]:
        value = value.replace(escaped, plain)
    return value


def read_line_as_runner(line, reading):
    """Says the workflow command on one line of a step's output, if the
    runner would act on it; reading holds what ::stop-commands:: began."""
    text = line.decode("utf-8", "surrogateescape").rstrip("\n").lstrip()
    if reading["stopped"] is not None:
        if text == f"::{reading['stopped']}::":
            reading["stopped"] = None
        return
    match = re.match(r"::([^ :]+)( [^:]*?)?::(.*)$", text) if text.startswith("::") else None
    if not match or match.group(1).lower() not in COMMANDS:
        return
    name, data = match.group(1).lower(), unescape(match.group(3), False)
    properties = {}
    for pair in (match.group(2) or "").strip().split(","):
        key, _, value = pair.partition("=")
        if key:
            properties[key] = unescape(value, True)
    if name == "stop-commands":
        reading["stopped"] = data
    elif "file" in properties:
        there = os.path.lexists(os.fsencode(properties["file"]))
        print(f"run-action: {name} annotation on {properties['file']!r} ({'there' if there else 'NOT THERE'}), "
              f"line {properties.get('line')}, title {properties.get('title')}: {data}", file=sys.stderr)
    else:
        print(f"run-action: {name} command: {data}", file=sys.stderr)


def substitute(text, context):
    """Every ${{ EXPRESSION }} in text put in: a name, a 'string', or A || B
    (the first that is not empty)."""
    def value_of(expression):
        value = ""
        for term in expression.split("||"):
            term = term.strip()
            if re.fullmatch(r"'.*'", term):
                value = term[1:-1].replace("''", "'")
            elif term in context:
                value = context[term]
            elif term.startswith("secrets."):
                value = ""
            else:
                sys.exit(f"run-action: nothing here gives {term}, in ${{{{ {expression} }}}}")
            if value:
                break
        return value
    return re.sub(r"\$\{\{\s*(.*?)\s*\}\}", lambda match: value_of(match.group(1)), str(text))


def read_file_commands(path):
    """NAME=VALUE lines, and NAME<<DELIMITER blocks, of GITHUB_OUTPUT or GITHUB_ENV."""
    values = {}
    with open(path, encoding="utf-8") as given:
        lines = iter(given.read().splitlines())
    for line in lines:
        if "<<" in line and ("=" not in line or line.index("<<") < line.index("=")):
            name, _, delimiter = line.partition("<<")
            block = []
            for text in lines:
                if text == delimiter:
                    break
                block.append(text)
            values[name] = "\n".join(block)
        else:
            name, _, value = line.partition("=")
            values[name] = value
    return values


def run_steps(steps, run):
    """Runs the steps in order; run has the context, the base environment,
    the env every step gets (as written, and as exported through
    GITHUB_ENV), the default shell and the temporary folder."""
    temp = run["temp"]
    for step in steps:
        if "uses" in step:
            substitute(step.get("with", {}), run["context"])
            print(f"run-action: passing over '{step['uses']}'", file=sys.stderr)
            continue
        unknown = set(step) - RUN_STEP_KEYS
        assert not unknown and "run" in step, f"run-action: a step this runner cannot run as GitHub would: {step}"
        shell = step.get("shell", run["shell"])
        assert shell, f"run-action: a step without a shell: {step}"
        label = step.get("name") or "Run " + step["run"].strip().split("\n")[0]
        print(f"run-action: step '{label}'", file=sys.stderr)
        outputs = os.path.join(temp, "outputs")
        environment_file = os.path.join(temp, "environment")
        for path in (outputs, environment_file):
            open(path, "w").close()
        env = dict(run["environment"], **run["exported"], GITHUB_OUTPUT=outputs, GITHUB_ENV=environment_file)
        for name, value in {**run["env"], **step.get("env", {})}.items():
            env[name] = substitute(value, run["context"])
        with tempfile.NamedTemporaryFile("w", suffix=".sh", dir=temp, delete=False) as script:
            script.write(substitute(step["run"], run["context"]))
        command = [word.replace("{0}", script.name) for word in shlex.split(SHELLS.get(shell, shell))]
        reading = {"stopped": None}
        with subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT) as step_run:
            for line in step_run.stdout:
                sys.stdout.buffer.write(line)
                sys.stdout.flush()
                read_line_as_runner(line, reading)
        status = step_run.returncode
        os.unlink(script.name)
        for name, value in read_file_commands(outputs).items():
            run["context"][f"steps.{step.get('id')}.outputs.{name}"] = value
        run["exported"].update(read_file_commands(environment_file))
        if status != 0:
            print(f"run-action: step '{label}' failed with status {status}", file=sys.stderr)
            return status
    return 0


def given_values(arguments, known):
    """NAME=VALUE arguments, each a name known already unless known is None."""
    values = {}
    for argument in arguments:
        name, _, value = argument.partition("=")
        if known is not None and name not in known:
            sys.exit(f"run-action: the action has no input {name}")
        values[name] = value
    return values


def run_action(folder, arguments):
    folder = os.path.abspath(folder)
    with open(os.path.join(folder, "action.yml"), encoding="utf-8") as file:
        action = yaml.safe_load(file)
    assert action["runs"]["using"] == "composite", "not a composite action"
    inputs = {name: str(given.get("default", "")) for name, given in action.get("inputs", {}).items()}
    inputs.update(given_values(arguments, inputs))
    temp = os.environ.get("RUNNER_TEMP") or tempfile.mkdtemp(prefix="runner-temp")
    environment = dict(os.environ, GITHUB_ACTION_PATH=folder, RUNNER_TEMP=temp)
    environment.setdefault("RUNNER_OS", "Linux")
    environment.setdefault("RUNNER_ARCH", "X64")
    # A composite action's steps name their shell: there is no default.
    return run_steps(action["runs"]["steps"], {
        "context": {"github.action_path": folder, **{f"inputs.{name}": value for name, value in inputs.items()}},
        "environment": environment, "env": {}, "exported": {}, "shell": None, "temp": temp})


def run_workflow_job(path, job_name, arguments):
    with open(path, encoding="utf-8") as file:
        workflow = yaml.safe_load(file)
    job = workflow["jobs"][job_name]
    workspace = os.getcwd()
    context = {"github.workspace": workspace, **given_values(arguments, None)}
    temp = os.environ.get("RUNNER_TEMP") or tempfile.mkdtemp(prefix="runner-temp")
    environment = {"PATH": os.environ["PATH"], "HOME": os.environ["HOME"], "CI": "true", "GITHUB_ACTIONS": "true",
                   "RUNNER_OS": "Linux", "RUNNER_ARCH": "X64", "RUNNER_TEMP": temp}
    for name, value in context.items():
        if name.startswith("github.") and name != "github.token":
            environment["GITHUB_" + name.removeprefix("github.").upper()] = value
    env = {}
    for level in (workflow, job):
        env.update(level.get("env", {}))
    # A step that names no shell: bash -e (without pipefail), or sh in a
    # container, where the runner cannot tell whether there is bash.
    shell = "sh" if "container" in job else "bash -e {0}"
    for level in (workflow, job):
        shell = level.get("defaults", {}).get("run", {}).get("shell", shell)
    if "container" in job:
        print(f"run-action: the job's container is {job['container']}; here, this machine", file=sys.stderr)
    return run_steps(job["steps"], {"context": context, "environment": environment, "env": env, "exported": {},
                                    "shell": shell, "temp": temp})


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "--workflow":
        return run_workflow_job(sys.argv[2], sys.argv[3], sys.argv[4:])
    if len(sys.argv) < 2 or sys.argv[1].startswith("--"):
        sys.exit(__doc__)
    return run_action(sys.argv[1], sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
