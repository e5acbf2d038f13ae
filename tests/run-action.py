#!/usr/bin/python3
"""Runs the shell steps of a composite GitHub Action as the runner would:
each step's run script with bash --noprofile --norc -eo pipefail, after
${{ inputs.NAME }}, ${{ github.action_path }} and the outputs of the steps
before (${{ steps.ID.outputs.NAME }}, through GITHUB_OUTPUT) are put in,
with GITHUB_ACTION_PATH, RUNNER_TEMP, RUNNER_OS, RUNNER_ARCH and the step's
env set. A step that uses another action (actions/cache) is passed over:
the runner's own actions are not here. Stops at the first step that
fails, with its status. Each step's output is read as the runner reads
it: every workflow command it would act on (none between ::stop-commands::
TOKEN and ::TOKEN::) is said on standard error, an annotation with the
file its properties name, after the runner's own unescaping, and whether
that file is there.
Usage: run-action.py ACTION_FOLDER [NAME=VALUE]..."""
import os
import re
import subprocess
import sys
import tempfile

import yaml

COMMANDS = ("error", "warning", "notice", "debug", "group", "endgroup", "add-mask", "add-matcher",
            "remove-matcher", "echo", "stop-commands")


def unescape(value, property):
    """The runner's own unescaping: only these, nothing else."""
    pairs = [("%0D", "\r"), ("%0A", "\n")] + ([("%3A", ":"), ("%2C", ",")] if property else [])
    for escaped, plain in pairs + [("%25", "%")]:
        value = value.replace(escaped, plain)
    return value


def read_as_runner(output):
    """Says each workflow command in the output that the runner would act on."""
    stopped = None
    for line in output.split(b"\n"):
        text = line.decode("utf-8", "surrogateescape").lstrip()
        if stopped is not None:
            if text == f"::{stopped}::":
                stopped = None
            continue
        match = re.match(r"::([^ :]+)( [^:]*?)?::(.*)$", text) if text.startswith("::") else None
        if not match or match.group(1).lower() not in COMMANDS:
            continue
        name, data = match.group(1).lower(), unescape(match.group(3), False)
        properties = {}
        for pair in (match.group(2) or "").strip().split(","):
            key, _, value = pair.partition("=")
            if key:
                properties[key] = unescape(value, True)
        if name == "stop-commands":
            stopped = data
        elif "file" in properties:
            there = os.path.lexists(os.fsencode(properties["file"]))
            print(f"run-action: {name} annotation on {properties['file']!r} ({'there' if there else 'NOT THERE'}), "
                  f"line {properties.get('line')}, title {properties.get('title')}: {data}", file=sys.stderr)
        else:
            print(f"run-action: {name} command: {data}", file=sys.stderr)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = os.path.abspath(sys.argv[1])
    with open(os.path.join(folder, "action.yml"), encoding="utf-8") as file:
        action = yaml.safe_load(file)
    values = {name: str(given.get("default", "")) for name, given in action.get("inputs", {}).items()}
    for argument in sys.argv[2:]:
        name, _, value = argument.partition("=")
        if name not in values:
            sys.exit(f"run-action: the action has no input {name}")
        values[name] = value
    context = {"github.action_path": folder, **{f"inputs.{name}": value for name, value in values.items()}}

    def substitute(text):
        return re.sub(r"\$\{\{\s*([\w.-]+)\s*\}\}", lambda match: context[match.group(1)], str(text))

    assert action["runs"]["using"] == "composite", "not a composite action"
    temp = os.environ.get("RUNNER_TEMP") or tempfile.mkdtemp(prefix="runner-temp")
    for step in action["runs"]["steps"]:
        if "uses" in step:
            print(f"run-action: passing over '{step['uses']}'", file=sys.stderr)
            continue
        assert step.get("shell") == "bash" and "run" in step, f"not a bash step: {step}"
        outputs = os.path.join(temp, "outputs")
        open(outputs, "w").close()
        env = dict(os.environ, GITHUB_ACTION_PATH=folder, RUNNER_TEMP=temp, GITHUB_OUTPUT=outputs)
        env.setdefault("RUNNER_OS", "Linux")
        env.setdefault("RUNNER_ARCH", "X64")
        env.update({name: substitute(value) for name, value in step.get("env", {}).items()})
        with tempfile.NamedTemporaryFile("w", suffix=".sh", dir=temp, delete=False) as script:
            script.write(substitute(step["run"]))
        step_run = subprocess.run(["bash", "--noprofile", "--norc", "-eo", "pipefail", script.name], env=env,
                                  stdout=subprocess.PIPE)
        sys.stdout.buffer.write(step_run.stdout)
        sys.stdout.flush()
        read_as_runner(step_run.stdout)
        status = step_run.returncode
        os.unlink(script.name)
        with open(outputs, encoding="utf-8") as given:
            for line in given.read().splitlines():
                name, _, value = line.partition("=")
                context[f"steps.{step.get('id')}.outputs.{name}"] = value
        if status != 0:
            print(f"run-action: step '{step.get('name')}' failed with status {status}", file=sys.stderr)
            return status
    return 0


if __name__ == "__main__":
    sys.exit(main())
