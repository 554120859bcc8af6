#!/usr/bin/env python3
"""Groups the game's pictures into atlases from the scene lists in screens/scene_pictures.cpp.

    atlas_groups.py SCENE_PICTURES_CPP

Prints one line "GROUP NAME" a picture, in the order the scenes first show them. Every array
`const char* const kScene[] = {...}` is a scene. A picture only one scene shows goes in that
scene's group (the array's name without its k, lower case); one shown by several scenes goes in
the group "shared", which every one of them loads. Pictures no list names are not printed (they
stay single files)."""
import re
import sys


def scenes(source):
    found = []
    for match in re.finditer(r'const\s+char\s*\*\s*const\s+k(\w+)\s*\[\s*\]\s*=\s*\{(.*?)\};', source, re.S):
        found.append((match.group(1).lower(), re.findall(r'"([^"]+)"', match.group(2))))
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding='utf-8') as f:
        lists = scenes(f.read())
    if not lists:
        sys.exit(f'{sys.argv[1]}: no scene lists found')
    users = {}
    order = []
    for scene, names in lists:
        for name in names:
            if name not in users:
                users[name] = []
                order.append(name)
            if scene not in users[name]:
                users[name].append(scene)
    for name in order:
        group = users[name][0] if len(users[name]) == 1 else 'shared'
        print(group, name)


if __name__ == '__main__':
    main()
