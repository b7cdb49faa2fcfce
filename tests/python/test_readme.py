"""The README's Python example runs as it is shown."""
import doctest
import pathlib
import re

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def test_readme_example_gives_what_it_shows():
    text = README.read_text()
    section = text[text.index("## Python: `import quarn`"):]
    section = section[:section.index("\n## ", 1)]
    example = re.search(r"```pycon\n(.*?)```", section, re.S).group(1)
    test = doctest.DocTestParser().get_doctest(example, {}, "README", str(README), 0)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test)
    assert runner.summarize(verbose=False).failed == 0
