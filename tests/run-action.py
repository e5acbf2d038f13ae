#!/usr/bin/python3
"""Runs the shell steps of a composite GitHub Action as the runner would:
each step's run script with bash --noprofile --norc -eo pipefail, after
${{ inputs.NAME }} and ${{ github.action_path }} are put in, with
GITHUB_ACTION_PATH, RUNNER_TEMP and the step's env set. Stops at the first
step that fails, with its status.
Usage: run-action.py ACTION_FOLDER [NAME=VALUE]..."""
import os
import re
import subprocess
import sys
import tempfile

import yaml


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
        assert step.get("shell") == "bash" and "run" in step, f"not a bash step: {step}"
        env = dict(os.environ, GITHUB_ACTION_PATH=folder, RUNNER_TEMP=temp)
        env.update({name: substitute(value) for name, value in step.get("env", {}).items()})
        with tempfile.NamedTemporaryFile("w", suffix=".sh", dir=temp, delete=False) as script:
            script.write(substitute(step["run"]))
        status = subprocess.run(["bash", "--noprofile", "--norc", "-eo", "pipefail", script.name], env=env).returncode
        os.unlink(script.name)
        if status != 0:
            print(f"run-action: step '{step.get('name')}' failed with status {status}", file=sys.stderr)
            return status
    return 0


if __name__ == "__main__":
    sys.exit(main())
